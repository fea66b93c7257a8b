// Sections: numbers · nodes · settings · sound · the whole dump

#include "desktop/dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "activities/produce/produce_tables.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "desktop/desktop_host.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/number_text.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/settings_store.h"

namespace lumi {
namespace {

// --- numbers ---------------------------------------------------------------------------------------

DumpJson num(double v) {
    // JSON has no NaN or infinity, so those become null.
    if (!std::isfinite(v)) return nullptr;
    return roundForDump(v);
}

DumpJson rectJson(const engine::Rect& r) {
    return DumpJson::array({num(r.origin.x), num(r.origin.y), num(r.size.width), num(r.size.height)});
}

// A float at its own precision (0.8f is 0.8, not 0.800000011920929).
DumpJson floatJson(float v) {
    if (!std::isfinite(v)) return nullptr;
    double d = std::strtod(engine::shortestText(v).c_str(), nullptr);
    // -0.0 compares equal to 0.0, so this assignment turns a negative zero into a plain one.
    if (d == 0.0) d = 0.0;
    return d;
}

// Settings are stored values, so they keep their full precision instead of being rounded as
// geometry is.
DumpJson doubleJson(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0.0) v = 0.0;
    return v;
}

// --- nodes -----------------------------------------------------------------------------------------

// The node's parent-space box as it shows on screen (design points). Scenes and the scenes a
// transition holds have no parent: their own space is the screen's.
engine::Rect screenBox(const engine::Node& node) {
    engine::Rect box = node.boundingBox();
    // boundingBox() is already in the parent's space, so the parent's transform is the right one;
    // the node's own would apply its position twice. With a parent shifted by (100, 0), a box at
    // (10, 20) comes out at (110, 20).
    if (const engine::Node* parent = node.parent()) return parent->nodeToWorldTransform().applyRect(box);
    return box;
}

// --- settings --------------------------------------------------------------------------------------

DumpJson settingsJson() {
    DumpJson out = DumpJson::object();
    using Type = engine::SettingsStore::Type;
    // DumpJson keeps insertion order, so the settings appear in the order in which entries()
    // yields them.
    for (const auto& [key, entry] : engine::SettingsStore::instance().entries()) {
        DumpJson item = DumpJson::object();
        item["type"] = engine::SettingsStore::typeName(entry.type);
        // std::get throws when the stored value is of another type, so entry.type and the value
        // must agree. A new type needs a case here, or its item is written without a "value".
        switch (entry.type) {
            case Type::Bool:
                item["value"] = std::get<bool>(entry.value);
                break;
            case Type::Int:
                item["value"] = std::get<int>(entry.value);
                break;
            case Type::Float:
                item["value"] = floatJson(std::get<float>(entry.value));
                break;
            case Type::Double:
                item["value"] = doubleJson(std::get<double>(entry.value));
                break;
            case Type::String:
                item["value"] = std::get<std::string>(entry.value);
                break;
        }
        out[key] = std::move(item);
    }
    return out;
}

// --- sound -----------------------------------------------------------------------------------------

DumpJson audioJson(const engine::RecordingBackend* sound) {
    DumpJson out = DumpJson::object();
    // Without a sound log the same keys are written with resting values, so a reader of the dump
    // finds the same shape either way.
    if (!sound) {
        out["music_file"] = "";
        out["music_playing"] = false;
        out["music_volume"] = 1.0;
        out["effects_volume"] = 1.0;
        out["events"] = DumpJson::array();
        out["events_dropped"] = 0;
        return out;
    }
    out["music_file"] = sound->musicFile();
    out["music_playing"] = sound->isMusicPlaying();
    out["music_volume"] = num(sound->musicVolume());
    out["effects_volume"] = num(sound->effectsVolume());
    DumpJson events = DumpJson::array();
    for (const engine::SoundEvent& e : sound->events()) {
        DumpJson item = DumpJson::object();
        item["t"] = num(e.t);
        item["op"] = e.op;
        item["file"] = e.file;
        item["id"] = e.id;
        item["loop"] = e.loop;
        item["value"] = num(e.value);
        events.push_back(std::move(item));
    }
    out["events"] = std::move(events);
    // The cast fixes the number type handed to the JSON library, whatever type the counter has.
    out["events_dropped"] = static_cast<uint64_t>(sound->droppedEvents());
    return out;
}

// Paths under the session's writable folder differ from run to run (a fresh temporary folder):
// they are written relative to it.
void relativeToWritable(DumpJson& j, const std::string& writable) {
    // An empty prefix would match every string and put "<writable>/" in front of each one.
    if (writable.empty()) return;
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Matches only at the start of the string. With the folder "/tmp/a/", "/tmp/a/pic.png"
        // becomes "<writable>/pic.png"; the folder's own final slash is cut off with it, and the
        // replacement brings a new one.
        if (s.rfind(writable, 0) == 0) j = "<writable>/" + s.substr(writable.size());
    } else if (j.is_structured()) {
        // Iterates by reference, so nested strings are changed in place; object keys are not
        // touched.
        for (auto& item : j) relativeToWritable(item, writable);
    }
}

}  // namespace

double roundForDump(double value) {
    // Non-finite values come back unchanged; num() and roundNumbers() turn them into null
    // themselves.
    if (!std::isfinite(value)) return value;
    // 1.23456 becomes 12345.6, then 12346, then 1.2346. -0.00001 rounds to -0, which the next line
    // clears.
    double r = std::round(value * 10000.0) / 10000.0;
    if (r == 0.0) r = 0.0;  // no "-0.0"
    return r;
}

void roundNumbers(nlohmann::json& j) {
    // Integers are skipped, so ids and counters stay exact.
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (std::isfinite(v))
            j = roundForDump(v);
        else
            j = nullptr;
    } else if (j.is_structured()) {
        for (auto& item : j) roundNumbers(item);
    }
}

// Calls itself for the children and for a transition's scenes, so one call writes the whole
// subtree. The order of the assignments is the order of the keys in the output.
DumpJson describeNode(const engine::Node& node) {
    DumpJson out = DumpJson::object();
    out["type"] = node.typeName();
    out["class"] = node.className();
    out["name"] = node.name();
    out["tag"] = node.tag();
    out["z"] = node.localZOrder();
    out["global_z"] = num(node.globalZOrder());
    out["x"] = num(node.positionX());
    out["y"] = num(node.positionY());
    out["scale_x"] = num(node.scaleX());
    out["scale_y"] = num(node.scaleY());
    out["rotation"] = num(node.rotation());
    out["anchor"] = DumpJson::array({num(node.anchorPoint().x), num(node.anchorPoint().y)});
    out["size"] = DumpJson::array({num(node.contentSize().width), num(node.contentSize().height)});
    out["opacity"] = static_cast<int>(node.opacity());
    out["visible"] = node.isVisible();
    out["paused"] = node.isPaused();
    out["running"] = node.isRunning();
    out["actions"] = node.numberOfRunningActions();
    out["bbox"] = rectJson(node.boundingBox());
    // The same box as "bbox", carried into screen space; for a node without a parent the two are
    // equal.
    out["screen_bbox"] = rectJson(screenBox(node));

    // The type's own fields (picture, text, tracks ...), in the order the type wrote them.
    nlohmann::json extras = nlohmann::json::object();
    // describe() fills a separate object, so its numbers can be rounded before they are merged. A
    // field with the same key as one above replaces that value but keeps its place. A plain
    // nlohmann::json walks its keys sorted, which makes their order the same on every run.
    node.describe(extras);
    roundNumbers(extras);
    if (extras.is_object())
        for (auto it = extras.begin(); it != extras.end(); ++it) out[it.key()] = DumpJson(it.value());

    // A transition shows two scenes that are not its children.
    if (const auto* transition = dynamic_cast<const engine::TransitionScene*>(&node)) {
        out["transition_duration"] = num(transition->duration());
        // Either scene may be null. DumpJson(nullptr) gives both branches one type and writes
        // null, so the key is still there.
        out["out_scene"] = transition->outScene() ? describeNode(*transition->outScene()) : DumpJson(nullptr);
        out["in_scene"] = transition->inScene() ? describeNode(*transition->inScene()) : DumpJson(nullptr);
    }

    // Written last, so a node's own fields all stand before its nested children.
    DumpJson children = DumpJson::array();
    for (const engine::Node* child : node.sortedChildren())
        if (child) children.push_back(describeNode(*child));
    out["children"] = std::move(children);
    return out;
}

// Reads the live state from the singletons; the context adds only the frame count, the sound log
// and the writable folder. The keys come out in the order they are set here, so moving a block
// changes the bytes of the dump.
DumpJson buildDump(const DumpContext& context) {
    engine::Director& director = engine::Director::instance();
    DumpJson out = DumpJson::object();
    out["time"] = num(director.totalTime());
    out["frame"] = context.frame;
    out["input_enabled"] = director.eventDispatcher().isEnabled();
    out["director_paused"] = director.isPaused();

    DumpJson scenes = DumpJson::array();
    for (const engine::Scene* scene : director.sceneStack())
        if (scene) scenes.push_back(describeNode(*scene));
    out["scenes"] = std::move(scenes);

    // Both describe functions write into this one object, so their names must not clash. It is
    // rounded once, after both have run.
    nlohmann::json globals = nlohmann::json::object();
    describeGlobals(globals);
    describeProduceTables(globals);
    roundNumbers(globals);
    out["globals"] = DumpJson(globals);

    out["settings"] = settingsJson();
    out["audio"] = audioJson(context.sound);

    nlohmann::json calls = nlohmann::json::array();
    HostRegistry::instance().describeCalls(calls);
    // Rounds the floating-point values in the call records, such as times, by the same rule as the
    // geometry.
    roundNumbers(calls);
    out["host_calls"] = DumpJson(calls);
    out["host_calls_dropped"] = static_cast<uint64_t>(HostRegistry::instance().droppedCalls());

    nlohmann::json platform = nlohmann::json::object();
    desktop_host::describePlatformLog(platform);
    // Adds an empty list for any that is lacking, so these three keys are present in every dump.
    for (const char* list : {"opened_urls", "message_boxes", "saved_pictures"})
        if (!platform.contains(list)) platform[list] = nlohmann::json::array();
    // The title's back key hands the decision to the host; the desktop's host ends the program
    // (in the window), which a replay can only show as this flag.
    platform["quit_requested"] = desktop_host::quitRequested();
    DumpJson platformOut(platform);
    // Applied to the platform section alone; paths in the other sections are written as they are.
    // It must come before the move on the next line, which empties platformOut.
    relativeToWritable(platformOut, context.writablePath);
    out["platform"] = std::move(platformOut);

    engine::FileUtils& files = engine::FileUtils::instance();
    out["missing_assets"] = files.missingAssets();
    out["broken_assets"] = files.brokenAssets();

    // The fingers down now; `held` is false once the game let go of one whose lift could no
    // longer arrive (its later moves and lift go nowhere).
    DumpJson touches = DumpJson::array();
    // Fingers are listed in the order the dispatcher gives them; with none down, "touches" is an
    // empty array.
    for (const engine::EventDispatcher::FingerDown& finger : director.eventDispatcher().fingersDown()) {
        DumpJson item = DumpJson::object();
        item["id"] = finger.id;
        item["x"] = num(finger.location.x);
        item["y"] = num(finger.location.y);
        item["held"] = finger.held;
        touches.push_back(std::move(item));
    }
    out["touches"] = std::move(touches);
    return out;
}

std::string dumpText(const DumpJson& dump) {
    // Invalid UTF-8 in a name or text must not stop a dump: it is written replaced.
    return dump.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace lumi
