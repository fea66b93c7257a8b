#pragma once
// The shortest text that reads back as the same number ("0.8" for 0.8f, not "0.800000011920929").
// Where the C++ library has floating-point std::to_chars it is used; elsewhere (the browser
// build's library) the shortest of printf's precisions that reads back exactly.

#include <string>

namespace engine {

std::string shortestText(double value);
std::string shortestText(float value);

}  // namespace engine
