#pragma once
// The state dump of headless runs (docs/headless.md): what a child would see and hear, as JSON.
//
// Numbers are written so that the same run always gives the same bytes: geometry, times and
// volumes rounded to 1e-4 (and -0 written as 0), settings floats at their own precision. Keys keep
// the documented order. Fields are only ever added, never renamed: tools outside the project read
// them.

#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
class RecordingBackend;
}  // namespace engine

namespace lumi {

using DumpJson = nlohmann::ordered_json;

// What the session knows that the engine does not.
struct DumpContext {
    uint64_t frame = 0;                               // frames run since launch
    const engine::RecordingBackend* sound = nullptr;  // the sound log (null: empty audio)
    std::string writablePath;                         // replaced by "<writable>/" in paths
};

// The whole dump.
DumpJson buildDump(const DumpContext& context);
// One node and its subtree.
DumpJson describeNode(const engine::Node& node);

// Rounds to 1e-4; -0 becomes 0.
double roundForDump(double value);
// Rounds every floating-point number inside `j` (the parts other code wrote, e.g. describe()).
void roundNumbers(nlohmann::json& j);

// The dump as text: two-space indentation, a final newline.
std::string dumpText(const DumpJson& dump);

}  // namespace lumi
