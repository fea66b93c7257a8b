#pragma once
// Skeleton definitions read from Spine JSON (3.6-3.8 layouts, most of 4.x) and text atlases (3.x
// and 4.x spellings). Read once per (file, atlas, scale) and shared by every node that shows it.
//
// Only region attachments are drawn; other attachment types are skipped quietly. Units: pixels
// times the load scale, degrees counter-clockwise with y up, seconds.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/skeleton/atlas.h"

namespace engine {

// --- skeleton --------------------------------------------------------------------------------------

enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct BoneData {
    std::string name;
    int parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transform = TransformMode::Normal;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color4F color;
    std::string attachment;  // setup attachment key; empty = none
    SlotBlend blend = SlotBlend::Normal;
    // Lets `for (const std::string& name : data->slots())` list the names.
    operator const std::string&() const { return name; }
};

struct RegionAttachment {
    std::string name;  // the key in the skin
    std::string path;  // the atlas region
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color4F color;
    const AtlasRegion* region = nullptr;
    // Corners in the bone's space: bottom-left, bottom-right, top-left, top-right.
    Vec2 corners[4];
};

struct Skin {
    std::string name;
    // (slot index, attachment key) -> attachment
    std::map<std::pair<int, std::string>, RegionAttachment> attachments;
    const RegionAttachment* find(int slot, const std::string& key) const;
};

// How a value moves from one key to the next.
struct Curve {
    enum Type { Linear, Stepped, Bezier } type = Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;  // normalised control points (0..1 in time and value)
    // Fraction of the way to the next value at fraction `t` of the time between the keys.
    float apply(float t) const;
};

struct BoneKey {
    float time = 0;
    float value[2] = {0, 0};
    Curve curve[2];  // per channel (3.x curves are shared by both channels)
};

struct BoneTimeline {
    enum Kind { Rotate, Translate, Scale, Shear } kind = Rotate;
    int bone = 0;
    int channels = 3;  // bit 1: x, bit 2: y (4.x has timelines for one axis)
    std::vector<BoneKey> keys;
};

struct AttachmentKey {
    float time = 0;
    std::string name;  // empty = no attachment
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

struct ColorKey {
    float time = 0;
    Color4F color;
    Curve curve;
};

struct ColorTimeline {
    int slot = 0;
    bool setsRgb = true;
    bool setsAlpha = true;
    std::vector<ColorKey> keys;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct EventKey {
    float time = 0;
    EventData event;
};

struct DrawOrderKey {
    float time = 0;
    std::vector<int> order;  // slot indices back to front; empty = setup order
};

struct Animation {
    std::string name;
    float duration = 0;  // the last key time over all timelines
    std::vector<BoneTimeline> bones;
    std::vector<AttachmentTimeline> attachments;
    std::vector<ColorTimeline> colors;
    std::vector<EventKey> events;
    std::vector<DrawOrderKey> drawOrder;
};

class SkeletonData {
public:
    // Shared data for (jsonFile, atlasFile, scale), read on first use. nullptr when the files are
    // missing or broken; the reason is logged once per file (FileUtils' asset reports).
    static std::shared_ptr<const SkeletonData> load(const std::string& jsonFile, const std::string& atlasFile,
                                                    float scale);
    // Reads from text (tests); nullptr with `error` set on failure. Region pictures are not loaded.
    static std::shared_ptr<SkeletonData> parse(const std::string& jsonText, std::shared_ptr<Atlas> atlas,
                                               float scale, std::string& error);
    // Forgets every cached skeleton and atlas (asset folders changed).
    static void clearCache();

    const std::string& jsonFile() const { return jsonFile_; }
    const std::string& version() const { return version_; }
    const std::vector<BoneData>& bones() const { return bones_; }
    const std::vector<SlotData>& slots() const { return slots_; }
    std::vector<std::string> slotNames() const;
    const std::vector<Skin>& skins() const { return skins_; }
    const std::vector<Animation>& animations() const { return animations_; }
    const std::map<std::string, EventData>& events() const { return events_; }
    const Atlas* atlas() const { return atlas_.get(); }

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Skin* defaultSkin() const { return findSkin("default"); }
    const Animation* findAnimation(const std::string& name) const;

private:
    friend class SkeletonJsonReader;
    std::string jsonFile_;
    std::string version_;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<Skin> skins_;
    std::vector<Animation> animations_;
    std::map<std::string, EventData> events_;
    std::shared_ptr<Atlas> atlas_;
};

// Limits beyond which a file counts as broken rather than being read.
constexpr size_t kMaxSkeletonFileBytes = 16u * 1024u * 1024u;
constexpr int kMaxSkeletonJsonDepth = 32;
constexpr size_t kMaxSkeletonBones = 2000;
constexpr size_t kMaxSkeletonSlots = 2000;

}  // namespace engine
