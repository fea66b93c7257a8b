#pragma once
// The parsers the fuzzers drive, one function each, shared by the libFuzzer programs and by the
// regression test that replays every input that ever crashed one of them.

#include <string>
#include <vector>

namespace reliability {

struct FuzzTarget {
    const char* name;  // also the folder of its seed corpus and regression cases
    void (*run)(const std::string& bytes);
};

// plist, script, settings, skeleton, atlas, particles, shapes.
const std::vector<FuzzTarget>& fuzzTargets();
// One of those by name, or "planted": a target with a deliberate crash (on input starting with
// "LUMI") that shows a fuzz run finds what it should.
const FuzzTarget* findFuzzTarget(const std::string& name);

}  // namespace reliability
