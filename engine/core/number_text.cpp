/*
 * Both overloads go through one template, so a float is tested at float precision and a double at
 * its own.
 */
#include "engine/core/number_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace engine {
namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
template <class T>
std::string shortest(T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
#else
template <class T>
std::string shortest(T value) {
    char buffer[64];
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    // 0.8f stops at one digit, since "0.8" narrows back to the same float. NaN equals nothing, so
    // it falls through to the final print, which needs no check: 9 or 17 digits identify the
    // value.
    for (int digits = 1; digits < kMaxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.*g", kMaxDigits, static_cast<double>(value));
    return buffer;
}
#endif

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

}  // namespace engine
