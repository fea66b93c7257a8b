/*
 * Turns skeleton JSON text and a picture atlas into a SkeletonData, and keeps loaded results in a
 * cache. SkeletonData::load reads both files, parse checks the JSON's size and nesting, and
 * SkeletonJsonReader then fills the data with bones, slots, skins, events and animations in that
 * order. The order matters because later sections name things from earlier ones, and the reader
 * turns those names into indices with findBone and findSlot. Problems inside the reader are
 * thrown, parse turns them into an error text, and load reports that text against the file. The
 * lookup methods and Curve::apply work on the finished data.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace engine {

using nlohmann::json;

namespace {

// The slash is kept, so a file name can be appended directly: "a/b/c.atlas" gives "a/b/". A bare
// file name gives an empty folder.
std::string folderOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

// --- curves --------------------------------------------------------------------------------------

float Curve::apply(float t) const {
    // Times outside the span between two keys are held at its ends.
    t = std::clamp(t, 0.0f, 1.0f);
    if (type == Linear) return t;
    // The result stays 0 even at t = 1, so a stepped key does not move towards the next key at any
    // point of its span.
    if (type == Stepped) return 0.0f;
    // Cubic from (0,0) through (cx1,cy1), (cx2,cy2) to (1,1): find the parameter whose x is t.
    // Control points out of range in a file are pulled in, so the answer is always a number.
    const float x1 = std::clamp(cx1, 0.0f, 1.0f), x2 = std::clamp(cx2, 0.0f, 1.0f);
    // The y values get a much wider range than the x values because a curve may overshoot 0..1 on
    // the way; the limit just keeps the arithmetic finite.
    const float y1 = std::clamp(cy1, -1.0e4f, 1.0e4f), y2 = std::clamp(cy2, -1.0e4f, 1.0e4f);
    // One coordinate of the cubic. The start point is 0, so its term drops out, and the end point
    // is 1, which leaves the plain s * s * s.
    auto bez = [](float p1, float p2, float s) {
        float u = 1.0f - s;
        return 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s;
    };
    // Bisection needs x to rise steadily with s, and it does because x1 and x2 were clamped to
    // 0..1. With unclamped control points, one t could have several answers.
    float lo = 0.0f, hi = 1.0f, s = t;
    // Each round halves the interval, so 24 rounds narrow it to about 6e-8, close to the
    // resolution of a float near 1. The fixed count also bounds the cost per call.
    for (int i = 0; i < 24; ++i) {
        s = 0.5f * (lo + hi);
        if (bez(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    // The parameter found from the x curve is put into the y curve, which gives the eased
    // fraction.
    return bez(y1, y2, 0.5f * (lo + hi));
}

// --- skeleton data ---------------------------------------------------------------------------------

const RegionAttachment* Skin::find(int slot, const std::string& key) const {
    // The key pairs the slot index with the attachment name, so two slots can use the same name
    // for different pictures. The pointer refers into this skin's own map, and there is no
    // fallback to another skin.
    auto found = attachments.find({slot, key});
    return found == attachments.end() ? nullptr : &found->second;
}

// The names come in slot index order, so entry i belongs to slot i.
std::vector<std::string> SkeletonData::slotNames() const {
    std::vector<std::string> names;
    names.reserve(slots_.size());
    for (const SlotData& s : slots_) names.push_back(s.name);
    return names;
}

// Linear search that returns the first match when names repeat. The reader stores this index as a
// bone's parent, a slot's bone and a timeline's target, so the order of bones_ must not change
// after reading.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer refers to an element of skins_, so it stays valid as long as that vector is not
// changed or destroyed.
const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const Skin& s : skins_)
        if (s.name == name) return &s;
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

namespace {

// Carries the message from any depth of the reader up to parse. It is not derived from a standard
// exception, so parse needs a separate catch for it.
struct ReadError {
    std::string why;
};

// Lenient by design of its tests: a value that is missing, of another type, or held in something
// that is not an object gives the fallback. Callers can therefore pass any JSON value without
// checking it first.
float num(const json& j, const char* key, float fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    const float v = static_cast<float>(it->get<double>());
    // A number can be valid JSON yet too large for a float, such as 1e300. Such a value is
    // replaced here so that infinities do not spread into positions and times.
    return std::isfinite(v) ? v : fallback;
}

// Float to int without undefined behaviour for values out of int's range.
int toIntSafe(float v) { return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)); }

// Same leniency as num: anything that is not a string under this key gives the fallback, including
// an explicit null.
std::string str(const json& j, const char* key, const std::string& fallback = {}) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

// Reads two hex digits starting at `at`: "3f" gives 3 * 16 + 15 = 63. The caller must make sure
// both characters exist. Since valid results are 0 to 255, -1 can mark a character that is not a
// hex digit.
int hexByte(const std::string& s, size_t at) {
    int v = 0;
    for (size_t i = at; i < at + 2; ++i) {
        char c = s[i];
        v *= 16;
        if (c >= '0' && c <= '9')
            v += c - '0';
        else if (c >= 'a' && c <= 'f')
            v += c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v += c - 'A' + 10;
        else
            return -1;
    }
    return v;
}

// Accepts RRGGBB or RRGGBBAA without a leading sign. "ff8000" gives 1, 0.502, 0 and alpha 1,
// because the alpha entry starts at 255 and six digits do not overwrite it.
Color4F parseColor(const std::string& s, Color4F fallback = {}) {
    if (s.size() != 6 && s.size() != 8) return fallback;
    int ch[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        ch[i] = hexByte(s, i * 2);
        // One bad digit rejects the whole colour, so a half-read mixture is not returned.
        if (ch[i] < 0) return fallback;
    }
    return {ch[0] / 255.0f, ch[1] / 255.0f, ch[2] / 255.0f, ch[3] / 255.0f};
}

// A missing or non-string value arrives at parseColor as an empty text, which has neither accepted
// length, so it ends in the fallback too.
Color4F colorOf(const json& j, const char* key, Color4F fallback = {}) {
    return parseColor(str(j, key), fallback);
}

}  // namespace

// Reads one skeleton file into SkeletonData. Every structural problem throws ReadError.
class SkeletonJsonReader {
public:
    // Borrows both the data and the atlas, which must outlive the reader. The atlas may be null;
    // attachments are then read without a picture region.
    SkeletonJsonReader(SkeletonData& data, const Atlas* atlas, float scale)
        : data_(data), atlas_(atlas), scale_(scale) {}

    void read(const json& root) {
        if (!root.is_object()) throw ReadError{"the root is not an object"};
        // The section is optional. Without it the version stays empty and curves are read by the
        // older rules.
        if (auto sk = root.find("skeleton"); sk != root.end() && sk->is_object())
            data_.version_ = str(*sk, "spine");
        // "4.1" sets the flag and "3.8" does not. The flag matters in readCurve, where the same
        // four numbers mean different things in the two formats.
        v4_ = !data_.version_.empty() && data_.version_[0] >= '4';
        readBones(root);
        readSlots(root);
        readSkins(root);
        readEvents(root);
        readAnimations(root);
    }

private:
    // Fetches a top-level section. A missing or null one gives a shared null value that has size 0
    // and loops zero times, so callers need no special case. That value is static because the
    // method returns a reference.
    const json& section(const json& root, const char* key, bool wantArray) {
        static const json none;
        auto it = root.find(key);
        if (it == root.end() || it->is_null()) return none;
        if (wantArray ? !it->is_array() : !it->is_object())
            throw ReadError{std::string("\"") + key + "\" has the wrong type"};
        return *it;
    }

    void readBones(const json& root) {
        const json& bones = section(root, "bones", true);
        if (bones.size() > kMaxSkeletonBones) throw ReadError{"too many bones"};
        for (const json& b : bones) {
            BoneData bone;
            bone.name = str(b, "name");
            if (bone.name.empty()) throw ReadError{"a bone without a name"};
            std::string parent = str(b, "parent");
            if (!parent.empty()) {
                // The bone itself has not been added yet, so the parent must stand earlier in the
                // file. This rules out cycles and self-parenting, and gives each child a higher
                // index than its parent, so a single forward pass meets parents first.
                bone.parent = data_.findBone(parent);
                if (bone.parent < 0) throw ReadError{"bone \"" + bone.name + "\" has an unknown parent"};
            } else if (!data_.bones_.empty()) {
                // Together with the check above, this leaves exactly one root in a non-empty
                // skeleton, at index 0.
                throw ReadError{"bone \"" + bone.name + "\" has no parent but is not the first"};
            }
            // The load scale is applied to lengths and positions here, once. Rotation, scale
            // factors and shear do not depend on the unit and stay as written. With scale 0.5, an
            // x of 100 becomes 50.
            bone.length = num(b, "length", 0) * scale_;
            bone.x = num(b, "x", 0) * scale_;
            bone.y = num(b, "y", 0) * scale_;
            bone.rotation = num(b, "rotation", 0);
            bone.scaleX = num(b, "scaleX", 1);
            bone.scaleY = num(b, "scaleY", 1);
            bone.shearX = num(b, "shearX", 0);
            bone.shearY = num(b, "shearY", 0);
            // An unrecognised mode is not an error; the bone keeps its default transform.
            std::string mode = str(b, "transform", "normal");
            if (mode == "onlyTranslation")
                bone.transform = TransformMode::OnlyTranslation;
            else if (mode == "noRotationOrReflection")
                bone.transform = TransformMode::NoRotationOrReflection;
            else if (mode == "noScale")
                bone.transform = TransformMode::NoScale;
            else if (mode == "noScaleOrReflection")
                bone.transform = TransformMode::NoScaleOrReflection;
            // 3.x boolean spellings of the same idea
            if (b.is_object() && b.value("inheritRotation", true) == false)
                bone.transform = TransformMode::NoRotationOrReflection;
            // Tested after inheritRotation, so a bone that turns both off ends up as NoScale. A
            // value that is not a boolean makes the JSON library throw, and parse turns that into
            // an error.
            if (b.is_object() && b.value("inheritScale", true) == false)
                bone.transform = TransformMode::NoScale;
            data_.bones_.push_back(bone);
        }
    }

    void readSlots(const json& root) {
        const json& slots = section(root, "slots", true);
        if (slots.size() > kMaxSkeletonSlots) throw ReadError{"too many slots"};
        for (const json& s : slots) {
            SlotData slot;
            slot.name = str(s, "name");
            if (slot.name.empty()) throw ReadError{"a slot without a name"};
            // A slot with no "bone" entry fails here as well, because readBones accepts no bone
            // with an empty name.
            slot.bone = data_.findBone(str(s, "bone"));
            if (slot.bone < 0) throw ReadError{"slot \"" + slot.name + "\" has an unknown bone"};
            slot.color = colorOf(s, "color");
            slot.attachment = str(s, "attachment");
            std::string blend = str(s, "blend", "normal");
            if (blend == "additive")
                slot.blend = SlotBlend::Additive;
            else if (blend == "multiply")
                slot.blend = SlotBlend::Multiply;
            else if (blend == "screen")
                slot.blend = SlotBlend::Screen;
            // The position in slots_ is both the slot's index and its place in the setup draw
            // order, which drawOrderFromOffsets counts from.
            data_.slots_.push_back(slot);
        }
    }

    // Does not go through section, because two layouts are accepted: an array of objects that
    // carry their own names, or one object whose keys are the skin names.
    void readSkins(const json& root) {
        auto it = root.find("skins");
        if (it == root.end() || it->is_null()) return;
        if (it->is_array()) {
            for (const json& s : *it) {
                if (!s.is_object()) throw ReadError{"a skin that is not an object"};
                auto atts = s.find("attachments");
                // A skin without "attachments" is still added, with nothing in it, so findSkin can
                // find it.
                readSkin(str(s, "name", "default"), atts == s.end() ? json::object() : *atts);
            }
        } else if (it->is_object()) {
            for (auto s = it->begin(); s != it->end(); ++s) readSkin(s.key(), s.value());
        } else {
            throw ReadError{"\"skins\" has the wrong type"};
        }
    }

    // Walks slot name, then attachment name. An unknown slot fails the file, while an attachment
    // that is not a plain region is passed over.
    void readSkin(const std::string& name, const json& slots) {
        if (!slots.is_object()) throw ReadError{"skin \"" + name + "\" is not an object"};
        Skin skin;
        skin.name = name;
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            int slot = data_.findSlot(s.key());
            if (slot < 0) throw ReadError{"skin \"" + name + "\" names an unknown slot \"" + s.key() + "\""};
            if (!s.value().is_object()) throw ReadError{"skin \"" + name + "\" has a bad slot entry"};
            for (auto a = s.value().begin(); a != s.value().end(); ++a) {
                const json& att = a.value();
                if (!att.is_object()) continue;
                if (str(att, "type", "region") != "region") continue;  // meshes, boxes ...: not drawn
                RegionAttachment region;
                region.name = a.key();
                // The picture is looked up by "path", then "name", then the entry's own key. The
                // skin itself files the attachment under the key, so several keys can show the
                // same picture.
                region.path = str(att, "path", str(att, "name", a.key()));
                region.x = num(att, "x", 0) * scale_;
                region.y = num(att, "y", 0) * scale_;
                region.rotation = num(att, "rotation", 0);
                region.scaleX = num(att, "scaleX", 1);
                region.scaleY = num(att, "scaleY", 1);
                region.width = num(att, "width", 32) * scale_;
                region.height = num(att, "height", 32) * scale_;
                region.color = colorOf(att, "color");
                // Without an atlas the region stays null and the load goes on. With one, a picture
                // that cannot be found is an error, so every stored attachment then has a region.
                region.region = atlas_ ? atlas_->findRegion(region.path) : nullptr;
                if (atlas_ && !region.region)
                    throw ReadError{"the atlas has no region \"" + region.path + "\""};
                // Must come after size, position, rotation, scale and region are set, since the
                // corners are computed from all of them.
                computeCorners(region);
                skin.attachments[{slot, region.name}] = region;
            }
        }
        data_.skins_.push_back(std::move(skin));
    }

    // The picture's corners in the bone's space, with trimmed borders put back where they were.
    static void computeCorners(RegionAttachment& att) {
        // Starts from a rectangle centred on the attachment's origin; this is also the final shape
        // when there is no region or its original size is unknown.
        float ow = att.width, oh = att.height;
        float lx = -ow / 2, ly = -oh / 2, lx2 = ow / 2, ly2 = oh / 2;
        if (const AtlasRegion* r = att.region; r && r->originalWidth > 0 && r->originalHeight > 0) {
            // Factor from atlas pixels to attachment units. For an original width of 100, an
            // attachment width of 50, offsetX 10 and a trimmed width of 60, sx is 0.5, so lx = -25
            // + 5 = -20 and lx2 = -20 + 30 = 10.
            float sx = att.width / static_cast<float>(r->originalWidth);
            float sy = att.height / static_cast<float>(r->originalHeight);
            lx = -ow / 2 + r->offsetX * sx;
            ly = -oh / 2 + r->offsetY * sy;
            lx2 = lx + static_cast<float>(r->width) * sx;
            ly2 = ly + static_cast<float>(r->height) * sy;
        }
        // Low y before high y, and low x before high x within each pair. Code that pairs corners
        // with texture coordinates has to use the same order.
        const Vec2 local[4] = {{lx, ly}, {lx2, ly}, {lx, ly2}, {lx2, ly2}};
        float rad = degreesToRadians(att.rotation);
        float cs = std::cos(rad), sn = std::sin(rad);
        // Scale first, then rotate, then move. Another order would shear a rotated picture or
        // swing its offset around the bone.
        for (int i = 0; i < 4; ++i) {
            float px = local[i].x * att.scaleX, py = local[i].y * att.scaleY;
            att.corners[i] = {px * cs - py * sn + att.x, px * sn + py * cs + att.y};
        }
    }

    // These are the declared defaults; readAnimations copies them into each event key that uses
    // the name. An entry that is not an object gives zeros and an empty string.
    void readEvents(const json& root) {
        const json& events = section(root, "events", false);
        for (auto e = events.begin(); e != events.end(); ++e) {
            EventData ev;
            ev.name = e.key();
            ev.intValue = toIntSafe(num(e.value(), "int", 0));
            ev.floatValue = num(e.value(), "float", 0);
            ev.stringValue = str(e.value(), "string");
            data_.events_[ev.name] = ev;
        }
    }

    // A key without a time counts as time 0, and negative times are raised to 0.
    static float keyTime(const json& key) { return std::max(0.0f, num(key, "time", 0)); }

    // A key's curve to the next key; `values` are this key's and the next key's channel values
    // (4.x curves are in absolute units and are normalised here).
    void readCurve(const json& key, Curve* curves, int channels, float t0, float t1, const float* v0,
                   const float* v1) {
        // With no curve given, the caller's curves are left as they were constructed.
        auto it = key.find("curve");
        if (it == key.end()) return;
        // Texts other than "stepped" also leave the curves unchanged.
        if (it->is_string()) {
            if (it->get<std::string>() == "stepped")
                for (int c = 0; c < channels; ++c) curves[c].type = Curve::Stepped;
            return;
        }
        if (it->is_number()) {  // 3.8: curve = cx1, c2..c4 the rest
            Curve curve;
            curve.type = Curve::Bezier;
            curve.cx1 = num(key, "curve", 0);
            curve.cy1 = num(key, "c2", 0);
            curve.cx2 = num(key, "c3", 1);
            curve.cy2 = num(key, "c4", 1);
            for (int c = 0; c < channels; ++c) curves[c] = curve;
            return;
        }
        if (!it->is_array()) return;
        const json& a = *it;
        // Missing, non-numeric and non-finite entries read as 0, so a short or damaged array
        // cannot cause a read past its end.
        auto at = [&](size_t i) {
            float v = i < a.size() && a[i].is_number() ? static_cast<float>(a[i].get<double>()) : 0.0f;
            return std::isfinite(v) ? v : 0.0f;
        };
        // The length alone cannot decide: a 4.x timeline with a single channel also has four
        // numbers, but in absolute units. Hence the version test.
        if (!v4_ && a.size() == 4) {  // <= 3.7: normalised, shared by the channels
            Curve curve;
            curve.type = Curve::Bezier;
            curve.cx1 = at(0);
            curve.cy1 = at(1);
            curve.cx2 = at(2);
            curve.cy2 = at(3);
            for (int c = 0; c < channels; ++c) curves[c] = curve;
            return;
        }
        // 4.x: four absolute numbers per channel
        float dt = t1 - t0;
        // Stops at the first channel whose four numbers are not all there; the second channel, for
        // example, needs at least eight entries. Channels not reached keep their existing curve.
        for (int c = 0; c < channels && static_cast<size_t>(c * 4 + 3) < a.size(); ++c) {
            Curve& curve = curves[c];
            curve.type = Curve::Bezier;
            float dv = v1[c] - v0[c];
            // Turns absolute time into a fraction of the span: from t0 = 1 to t1 = 3, a control
            // point at 1.5 becomes 0.25. The last key is its own next key, so dt is 0 and the
            // fixed values 0 and 1 avoid the division.
            curve.cx1 = dt > 0 ? (at(c * 4) - t0) / dt : 0;
            curve.cx2 = dt > 0 ? (at(c * 4 + 2) - t0) / dt : 1;
            // A channel that does not change has no span to divide by. Copying x into y gives a
            // straight line there, and with equal values at both ends the shape makes no
            // difference.
            curve.cy1 = std::fabs(dv) > 1e-6f ? (at(c * 4 + 1) - v0[c]) / dv : curve.cx1;
            curve.cy2 = std::fabs(dv) > 1e-6f ? (at(c * 4 + 3) - v0[c]) / dv : curve.cx2;
            // Just x is limited here; y may lie outside 0..1 so that a curve can overshoot.
            curve.cx1 = std::clamp(curve.cx1, 0.0f, 1.0f);
            curve.cx2 = std::clamp(curve.cx2, 0.0f, 1.0f);
        }
    }

    // Equal times are allowed, as two keys may share an instant. The callers depend on this order
    // when they take the last key's time as the timeline's end.
    static void requireSortedTimes(const std::vector<float>& times, const std::string& what) {
        for (size_t i = 1; i < times.size(); ++i)
            if (times[i] < times[i - 1]) throw ReadError{what + " has keys out of time order"};
    }

    // Works in two passes: the first reads times and values, the second reads curves, which need
    // the values of the following key as well.
    void readBoneTimeline(Animation& anim, int bone, const std::string& kind, const json& keys) {
        BoneTimeline tl;
        tl.bone = bone;
        int channels = 2;  // values read per key
        float def = 0, mul = 1;
        std::string base = kind;
        if (kind.size() > 1 && (kind.back() == 'x' || kind.back() == 'y') && kind != "x" && kind != "y") {
            // 4.x: translatex, scaley ... one axis, its value under "value"
            base = kind.substr(0, kind.size() - 1);
            // A mask, not a count: 1 is x, 2 is y and 3 is both. The local `channels` is the count
            // of values each key holds. So "scaley" gives base "scale", mask 2 and count 1.
            tl.channels = kind.back() == 'x' ? 1 : 2;
            channels = 1;
        }
        // Requiring the full mask keeps a name such as "rotatex" from being taken as a rotation.
        if (base == "rotate" && tl.channels == 3) {
            tl.kind = BoneTimeline::Rotate;
            channels = 1;
        } else if (base == "translate") {
            tl.kind = BoneTimeline::Translate;
            mul = scale_;
        } else if (base == "scale") {
            tl.kind = BoneTimeline::Scale;
            // Scale rests at 1, while the other kinds rest at 0. A missing scale value read as 0
            // would collapse the bone.
            def = 1;
        } else if (base == "shear") {
            tl.kind = BoneTimeline::Shear;
        } else {
            return;  // unknown kinds are not read
        }
        if (!keys.is_array())
            throw ReadError{"animation \"" + anim.name + "\": a bone timeline is not an array"};
        // Where a one-value key's value goes: channel 0 for x (and rotate), 1 for y.
        const int slot = tl.channels == 2 ? 1 : 0;
        // A separate list of times, so the same order check can serve bone and colour keys.
        std::vector<float> times;
        for (const json& k : keys) {
            if (!k.is_object()) throw ReadError{"animation \"" + anim.name + "\": a key is not an object"};
            BoneKey key;
            key.time = keyTime(k);
            if (tl.kind == BoneTimeline::Rotate) {
                // Older files write "angle" and newer ones "value"; "angle" wins if both are
                // present.
                key.value[0] = num(k, "angle", num(k, "value", 0));
            } else if (channels == 1) {
                // The axis not named by the timeline gets the neutral value. A "scaley" key with
                // value 2 is stored as 1, 2.
                key.value[0] = key.value[1] = def;
                key.value[slot] = num(k, "value", def) * mul;
            } else {
                key.value[0] = num(k, "x", def) * mul;
                key.value[1] = num(k, "y", def) * mul;
            }
            tl.keys.push_back(key);
            times.push_back(key.time);
        }
        requireSortedTimes(times, "animation \"" + anim.name + "\"");
        // Entry i of the JSON array matches tl.keys[i], because the first pass adds one key per
        // entry or throws.
        for (size_t i = 0; i < tl.keys.size(); ++i) {
            BoneKey& key = tl.keys[i];
            const BoneKey& next = i + 1 < tl.keys.size() ? tl.keys[i + 1] : key;
            if (channels == 1) {
                Curve curve;
                // Points at the one component that holds a value, so y timelines are normalised by
                // their y values. The curve is then copied to both components.
                readCurve(keys[i], &curve, 1, key.time, next.time, &key.value[slot], &next.value[slot]);
                key.curve[0] = key.curve[1] = curve;
            } else {
                readCurve(keys[i], key.curve, 2, key.time, next.time, key.value, next.value);
            }
        }
        // Empty timelines are dropped, so each stored one has at least one key.
        if (!tl.keys.empty()) {
            anim.duration = std::max(anim.duration, tl.keys.back().time);
            anim.bones.push_back(std::move(tl));
        }
    }

    // The caller has already checked that `keys` is an array and that the slot index is valid.
    void readColorTimeline(Animation& anim, int slot, const std::string& kind, const json& keys) {
        ColorTimeline tl;
        tl.slot = slot;
        // The flags tell which parts of the keys' colours count. "rgb" leaves alpha to others and
        // "alpha" leaves the colour to others; the remaining kinds set both.
        if (kind == "rgb") tl.setsAlpha = false;
        if (kind == "alpha") tl.setsRgb = false;
        // A key whose colour is missing or unreadable falls back to the slot's setup colour.
        const Color4F setup = data_.slots_[static_cast<size_t>(slot)].color;
        for (const json& k : keys) {
            if (!k.is_object()) throw ReadError{"animation \"" + anim.name + "\": a key is not an object"};
            ColorKey key;
            key.time = keyTime(k);
            if (kind == "alpha") {
                key.color = setup;
                key.color.a = num(k, "value", 1);
            } else if (kind == "twoColor" || kind == "rgba2" || kind == "rgb2") {
                // For the two-colour kinds just the light colour is read.
                key.color = colorOf(k, "light", setup);
            } else {
                key.color = colorOf(k, "color", setup);
            }
            tl.keys.push_back(key);
        }
        for (size_t i = 0; i < tl.keys.size(); ++i) {
            const ColorKey& next = i + 1 < tl.keys.size() ? tl.keys[i + 1] : tl.keys[i];
            // One curve serves the whole colour. When it is given in absolute values it is
            // normalised by red, or by alpha for an "alpha" timeline, which matches the first four
            // numbers of the array.
            float v0 = kind == "alpha" ? tl.keys[i].color.a : tl.keys[i].color.r;
            float v1 = kind == "alpha" ? next.color.a : next.color.r;
            readCurve(keys[i], &tl.keys[i].curve, 1, tl.keys[i].time, next.time, &v0, &v1);
        }
        std::vector<float> times;
        for (const ColorKey& k : tl.keys) times.push_back(k.time);
        requireSortedTimes(times, "animation \"" + anim.name + "\"");
        if (!tl.keys.empty()) {
            anim.duration = std::max(anim.duration, tl.keys.back().time);
            anim.colors.push_back(std::move(tl));
        }
    }

    // Largest "time" anywhere under a timeline section we do not apply (deform, constraints).
    static float latestKey(const json& j) {
        // Just objects lying directly in an array are taken as keys; objects under a name are
        // merely walked through. The recursion is bounded because parse has already limited the
        // nesting.
        float latest = 0;
        if (j.is_array()) {
            for (const json& k : j) {
                if (k.is_object()) latest = std::max(latest, keyTime(k));
                if (k.is_structured()) latest = std::max(latest, latestKey(k));
            }
        } else if (j.is_object()) {
            for (const json& v : j)
                if (v.is_structured()) latest = std::max(latest, latestKey(v));
        }
        return latest;
    }

    // An unknown bone or slot fails the whole file, since its timelines would have no target. The
    // duration grows with each section read until it covers the latest key.
    void readAnimations(const json& root) {
        const json& animations = section(root, "animations", false);
        for (auto a = animations.begin(); a != animations.end(); ++a) {
            Animation anim;
            anim.name = a.key();
            const json& body = a.value();
            if (!body.is_object()) throw ReadError{"animation \"" + anim.name + "\" is not an object"};
            if (auto bones = body.find("bones"); bones != body.end() && bones->is_object()) {
                for (auto b = bones->begin(); b != bones->end(); ++b) {
                    int bone = data_.findBone(b.key());
                    if (bone < 0) throw ReadError{"animation \"" + anim.name + "\" names an unknown bone"};
                    if (!b.value().is_object()) continue;
                    for (auto t = b.value().begin(); t != b.value().end(); ++t)
                        readBoneTimeline(anim, bone, t.key(), t.value());
                }
            }
            if (auto slots = body.find("slots"); slots != body.end() && slots->is_object()) {
                for (auto s = slots->begin(); s != slots->end(); ++s) {
                    int slot = data_.findSlot(s.key());
                    if (slot < 0) throw ReadError{"animation \"" + anim.name + "\" names an unknown slot"};
                    if (!s.value().is_object()) continue;
                    for (auto t = s.value().begin(); t != s.value().end(); ++t) {
                        // Slot timelines of another type are skipped, whereas readBoneTimeline
                        // throws for a known kind that is not an array.
                        if (!t.value().is_array()) continue;
                        if (t.key() == "attachment") {
                            AttachmentTimeline tl;
                            tl.slot = slot;
                            for (const json& k : t.value()) {
                                AttachmentKey key;
                                // Entries that are not objects still make a key, at time 0 and
                                // with an empty name, because keyTime and str accept any value.
                                key.time = keyTime(k);
                                key.name = str(k, "name");
                                tl.keys.push_back(key);
                                anim.duration = std::max(anim.duration, key.time);
                            }
                            if (!tl.keys.empty()) anim.attachments.push_back(std::move(tl));
                        } else if (t.key() == "color" || t.key() == "rgba" || t.key() == "rgb" ||
                                   t.key() == "alpha" || t.key() == "twoColor" || t.key() == "rgba2" ||
                                   t.key() == "rgb2") {
                            readColorTimeline(anim, slot, t.key(), t.value());
                        }
                    }
                }
            }
            if (auto events = body.find("events"); events != body.end() && events->is_array()) {
                for (const json& k : *events) {
                    EventKey key;
                    key.time = keyTime(k);
                    std::string name = str(k, "name");
                    // The key starts from the declared event and overrides just what it states.
                    // With a declared int of 5, a key without "int" keeps 5 and a key with "int":
                    // 7 gets 7.
                    auto known = data_.events_.find(name);
                    if (known != data_.events_.end()) key.event = known->second;
                    // Set separately because an undeclared name is allowed and would otherwise
                    // leave the event without its name.
                    key.event.name = name;
                    key.event.intValue = toIntSafe(num(k, "int", static_cast<float>(key.event.intValue)));
                    key.event.floatValue = num(k, "float", key.event.floatValue);
                    key.event.stringValue = str(k, "string", key.event.stringValue);
                    anim.events.push_back(key);
                    anim.duration = std::max(anim.duration, key.time);
                }
                // Events are sorted rather than rejected when out of order. The sort is stable, so
                // events at the same time keep their order in the file.
                std::stable_sort(anim.events.begin(), anim.events.end(),
                                 [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
            }
            auto order = body.find("drawOrder");
            // Both spellings are accepted; the second is tried when the first is absent.
            if (order == body.end()) order = body.find("draworder");
            if (order != body.end() && order->is_array()) {
                for (const json& k : *order) {
                    DrawOrderKey key;
                    key.time = keyTime(k);
                    // A key without offsets is kept with an empty order, distinct from a full list
                    // of slot indices.
                    if (auto offsets = k.find("offsets");
                        k.is_object() && offsets != k.end() && offsets->is_array())
                        key.order = drawOrderFromOffsets(*offsets, anim.name);
                    anim.drawOrder.push_back(std::move(key));
                    anim.duration = std::max(anim.duration, anim.drawOrder.back().time);
                }
            }
            // These sections are not applied, but they still count towards the length, so an
            // animation does not end before their last key.
            for (const char* other : {"deform", "attachments", "ik", "transform", "path"})
                if (auto it = body.find(other); it != body.end())
                    anim.duration = std::max(anim.duration, latestKey(*it));
            data_.animations_.push_back(std::move(anim));
        }
    }

    // Each listed slot moves `offset` places from its setup position; the others keep their
    // relative order and fill the remaining places.
    std::vector<int> drawOrderFromOffsets(const json& offsets, const std::string& animName) {
        // In the result the index is the drawing place and the value is the slot. With four slots
        // and slot 2 moved by -2, slot 2 takes place 0 and slots 0, 1 and 3 fill the rest, giving
        // 2, 0, 1, 3.
        const int n = static_cast<int>(data_.slots_.size());
        std::vector<int> order(static_cast<size_t>(n), -1);
        std::vector<bool> moved(static_cast<size_t>(n), false);
        for (const json& o : offsets) {
            int slot = data_.findSlot(str(o, "slot"));
            int to = slot + toIntSafe(num(o, "offset", 0));
            // The range tests come first because the later ones use `to` and `slot` as indices.
            // Two slots aimed at one place, or one slot listed twice, are errors: either would
            // break the one-to-one match of places and slots.
            if (slot < 0 || to < 0 || to >= n || order[static_cast<size_t>(to)] != -1 ||
                moved[static_cast<size_t>(slot)])
                throw ReadError{"animation \"" + animName + "\" has a bad draw order key"};
            order[static_cast<size_t>(to)] = slot;
            moved[static_cast<size_t>(slot)] = true;
        }
        // There are as many free places as unmoved slots, so `next` finds a slot for each free
        // place.
        int next = 0;
        for (int i = 0; i < n; ++i) {
            if (order[static_cast<size_t>(i)] != -1) continue;
            while (next < n && moved[static_cast<size_t>(next)]) ++next;
            order[static_cast<size_t>(i)] = next++;
        }
        return order;
    }

    SkeletonData& data_;
    const Atlas* atlas_;
    float scale_;
    bool v4_ = false;
};

// Returns null and sets `error` on failure; on success `error` is empty. The atlas may be null,
// which skips the region lookup.
std::shared_ptr<SkeletonData> SkeletonData::parse(const std::string& jsonText, std::shared_ptr<Atlas> atlas,
                                                  float scale, std::string& error) {
    error.clear();
    // Checked here too, although load already looks at the file size, because parse can be called
    // with text from elsewhere.
    if (jsonText.size() > kMaxSkeletonFileBytes) {
        error = "the file is too large";
        return nullptr;
    }
    // A scale that is zero, negative or not finite would collapse, mirror or spoil the positions,
    // so it is replaced by 1.
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    bool tooDeep = false;
    // Returning false drops the value that is too deep, yet the rest may still parse into a
    // normal-looking root. The flag is what reveals it, so it is tested before the result itself.
    json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxSkeletonJsonDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    json root = json::parse(jsonText, limitDepth, false);
    if (tooDeep) {
        error = "nested too deeply";
        return nullptr;
    }
    if (root.is_discarded()) {
        error = "not valid JSON";
        return nullptr;
    }
    auto data = std::make_shared<SkeletonData>();
    // Stored before reading, so the data shares ownership of the atlas that the reader's region
    // pointers come from.
    data->atlas_ = std::move(atlas);
    try {
        // If the reader throws, the partly filled data is released with the shared pointer and the
        // caller does not see it.
        SkeletonJsonReader(*data, data->atlas_.get(), scale).read(root);
    } catch (const ReadError& e) {
        error = e.why;
        return nullptr;
    } catch (const json::exception& e) {
        // Reached by conversions the reader does not check itself, such as a text given for
        // "inheritScale".
        error = e.what();
        return nullptr;
    }
    return data;
}

namespace {

// Skeletons are stored by both files and the scale, atlases by file alone, so several skeletons or
// scales can share one atlas.
struct Cache {
    std::map<std::string, std::shared_ptr<const SkeletonData>> skeletons;
    std::map<std::string, std::shared_ptr<Atlas>> atlases;
};

// Created on first use, so it does not depend on the start-up order of other statics.
Cache& cache() {
    static Cache c;
    return c;
}

// Reads a file for a load, refusing ones too large to be a real skeleton or atlas.
bool readLimited(const std::string& file, std::string& text) {
    FileUtils& files = FileUtils::instance();
    std::string path = files.findFullPath(file);
    if (!path.empty()) {
        // The overload with an error code does not throw. If the size cannot be found, the read
        // below decides the outcome.
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        if (!ec && size > kMaxSkeletonFileBytes) {
            files.reportBrokenAsset(file, "the file is too large");
            return false;
        }
    }
    return files.readFile(file, text);
}

// Stores just atlases that pass every step, so a failed one is read and reported again on the next
// request.
std::shared_ptr<Atlas> loadAtlas(const std::string& atlasFile) {
    auto& atlases = cache().atlases;
    if (auto found = atlases.find(atlasFile); found != atlases.end()) return found->second;
    std::string text;
    if (!readLimited(atlasFile, text)) return nullptr;
    std::string error;
    std::shared_ptr<Atlas> atlas = Atlas::parse(text, folderOf(atlasFile), error);
    if (!atlas) {
        FileUtils::instance().reportBrokenAsset(atlasFile, error);
        return nullptr;
    }
    for (size_t i = 0; i < atlas->pages().size(); ++i) {
        const AtlasPage& page = atlas->pages()[i];
        // Sizes written in the atlas are kept. Just pages without one load their picture to get
        // it, and if that fails too the page stays without a size.
        if (page.width > 0 && page.height > 0) continue;
        if (Texture* t = TextureCache::instance().get(page.file))
            atlas->setPageSize(static_cast<int>(i), t->width(), t->height());
    }
    // Now every page whose picture could be loaded has a size to hold its regions to.
    if (std::string problem = atlas->problem(); !problem.empty()) {
        FileUtils::instance().reportBrokenAsset(atlasFile, problem);
        return nullptr;
    }
    atlases[atlasFile] = atlas;
    return atlas;
}

}  // namespace

// Returns null if either file fails; failures are not cached, so a later call tries again.
std::shared_ptr<const SkeletonData> SkeletonData::load(const std::string& jsonFile,
                                                       const std::string& atlasFile, float scale) {
    std::ostringstream keyText;
    // The scale is part of the key because it is already multiplied into the stored positions: the
    // same files at 1 and at 0.5 are two different results.
    keyText << jsonFile << '\n' << atlasFile << '\n' << scale;
    const std::string key = keyText.str();
    auto& skeletons = cache().skeletons;
    if (auto found = skeletons.find(key); found != skeletons.end()) return found->second;

    // Both files are asked for, so a pack check hears about each missing one.
    std::string text;
    bool haveJson = readLimited(jsonFile, text);
    std::shared_ptr<Atlas> atlas = loadAtlas(atlasFile);
    if (!haveJson || !atlas) return nullptr;
    std::string error;
    std::shared_ptr<SkeletonData> data = parse(text, atlas, scale, error);
    if (!data) {
        FileUtils::instance().reportBrokenAsset(jsonFile, error);
        return nullptr;
    }
    // Set here because parse sees just the text and does not know which file it came from.
    data->jsonFile_ = jsonFile;
    skeletons[key] = data;
    return data;
}

// Objects still held by callers stay alive through their shared pointers, and each skeleton keeps
// its own hold on its atlas. The next load reads the files again and gives a new object.
void SkeletonData::clearCache() {
    cache().skeletons.clear();
    cache().atlases.clear();
}

}  // namespace engine
