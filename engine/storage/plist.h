#pragma once
// XML property lists (Apple's PropertyList-1.0). Binary plists are detected and refused.
// Any failure logs one line naming the file and yields an empty dictionary.

#include <string>

#include "engine/storage/value.h"

namespace engine {

// Reads a plist from a file found through the asset search paths (or an absolute path).
ValueMap readPlistFile(const std::string& fileName);
// Parses plist text; `origin` names the source in log lines.
ValueMap parsePlist(const std::string& text, const std::string& origin);

// Deepest nesting of arrays and dictionaries accepted before the file counts as broken.
constexpr int kMaxPlistDepth = 64;

}  // namespace engine
