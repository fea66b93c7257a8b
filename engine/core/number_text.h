#pragma once
// The shortest text that reads back as the same number ("0.8" for 0.8f, not "0.800000011920929").
// Where the C++ library has floating-point std::to_chars it is used; elsewhere (the browser
// build's library) the shortest of printf's precisions that reads back exactly.

#include <optional>
#include <string>

namespace engine {

std::string shortestText(double value);
std::string shortestText(float value);

// A whole decimal number (blanks around it allowed), or nothing for anything else or out of range.
std::optional<long> parseWholeNumber(const std::string& text);

}  // namespace engine
