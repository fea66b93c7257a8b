/*
 * Converts numbers to text and back: both shortestText overloads share one template, picked at
 * compile time, while parseWholeNumber works alone.
 */
#include "engine/core/number_text.h"

#include <cerrno>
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
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}
#else
template <class T>
std::string shortest(T value) {
    char buffer[64];
    // This many significant digits identify any finite value of T, so the last attempt needs no
    // check.
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    for (int digits = 1; digits < kMaxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        // Compared as T, 0.8f stops at "0.8"; as a double it would not match.
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.*g", kMaxDigits, static_cast<double>(value));
    return buffer;
}
#endif

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

std::optional<long> parseWholeNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (*begin == '\0') return std::nullopt;
    // strtol leaves errno alone on success, so an old ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // "12 x" stops here at the x.
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace engine
