/*
 * Turns one stored variant into whatever scalar, byte or container view the caller asks for. The
 * scalar getters branch on type(), convert directly where the stored kind allows it, and send text
 * through the two parsers, whose failure leads to the caller's fallback. The container getters
 * return references, falling back to shared empty objects, so a lookup that misses still yields
 * something a further lookup can be applied to. Nothing here changes the stored value.
 */
#include "engine/storage/value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/number_text.h"

namespace engine {
namespace {

// Whole-string number parsing; leading/trailing blanks allowed, anything else fails.
bool parseInteger(const std::string& text, int64_t& out) {
    // Skips the same blanks that are accepted after the number, so " 42 " gives 42 while "42 7"
    // and "" fail.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (*begin == '\0') return false;
    // strtoll sets errno on overflow but does not reset it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(begin, &end, 10);
    if (errno == ERANGE || end == begin) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Leftover text fails the whole parse: "3.7" stops at the point and is refused here, which
    // lets asInt try it as a real. On failure `out` keeps its old value.
    if (*end != '\0') return false;
    out = value;
    return true;
}

// Follows parseInteger but has no range test, so "1e999" succeeds as infinity; realToInt later
// turns that into the fallback, while asDouble returns it.
bool parseReal(const std::string& text, double& out) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (*begin == '\0') return false;
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0') return false;
    out = value;
    return true;
}

int64_t realToInt(double d, int64_t fallback) {
    if (!std::isfinite(d)) return fallback;
    // Casting a double outside the int64_t range is undefined, and 2^63 itself does not fit, hence
    // >=. Values inside the limits truncate toward zero, so -2.9 becomes -2.
    if (d >= 9.2233720368547758e18 || d <= -9.2233720368547758e18) return fallback;
    return static_cast<int64_t>(d);
}

// One static object serves all misses, so the reference operator[] returns does not dangle.
const Value& nullValue() {
    static const Value value;
    return value;
}

}  // namespace

Value::Type Value::type() const {
    // The case numbers are positions in the variant declaration of data_; reordering or inserting
    // an alternative there must be matched here, or getters would call std::get with the wrong
    // type and throw.
    switch (data_.index()) {
        case 0:
            return Type::None;
        case 1:
            return Type::Bool;
        case 2:
            return Type::Integer;
        case 3:
            return Type::Real;
        case 4:
            return Type::String;
        case 5:
            return Type::Data;
        case 6:
            return Type::Array;
        case 7:
            return Type::Dictionary;
    }
    return Type::None;
}

bool Value::asBool(bool fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_);
        case Type::Integer:
            return std::get<int64_t>(data_) != 0;
        case Type::Real:
            return std::get<double>(data_) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(data_);
            // The words are matched exactly, case included. "TRUE" is no match and no number, so
            // it gives the fallback, while "2" goes through parseReal and gives true.
            if (s == "true" || s == "YES" || s == "yes") return true;
            if (s == "false" || s == "NO" || s == "no") return false;
            double d = 0.0;
            if (parseReal(s, d)) return d != 0.0;
            return fallback;
        }
        default:
            return fallback;
    }
}

int64_t Value::asInt(int64_t fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer:
            return std::get<int64_t>(data_);
        case Type::Real:
            return realToInt(std::get<double>(data_), fallback);
        case Type::String: {
            const std::string& s = std::get<std::string>(data_);
            int64_t i = 0;
            // The integer parse goes first because a double holds whole numbers exactly only up to
            // 2^53: "9007199254740993" would lose its last digit through parseReal. Text such as
            // "3.7" fails here and ends as 3.
            if (parseInteger(s, i)) return i;
            double d = 0.0;
            if (parseReal(s, d)) return realToInt(d, fallback);
            return fallback;
        }
        default:
            return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::Integer:
            return static_cast<double>(std::get<int64_t>(data_));
        case Type::Real:
            return std::get<double>(data_);
        case Type::String: {
            double d = 0.0;
            if (parseReal(std::get<std::string>(data_), d)) return d;
            return fallback;
        }
        default:
            return fallback;
    }
}

std::string Value::asString(const std::string& fallback) const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer:
            return std::to_string(std::get<int64_t>(data_));
        case Type::Real: {
            return shortestText(std::get<double>(data_));
        }
        case Type::String:
            return std::get<std::string>(data_);
        default:
            return fallback;
    }
}

const std::vector<uint8_t>& Value::asData() const {
    static const std::vector<uint8_t> empty;
    if (auto* bytes = std::get_if<std::vector<uint8_t>>(&data_)) return *bytes;
    return empty;
}

const ValueVector& Value::asVector() const {
    static const ValueVector empty;
    // The second test covers a moved-from Value, which still holds the array alternative but with
    // a null pointer. Copies of a Value share one vector, since the variant copies just the
    // shared_ptr.
    if (auto* v = std::get_if<std::shared_ptr<ValueVector>>(&data_); v && *v) return **v;
    return empty;
}

const ValueMap& Value::asMap() const {
    static const ValueMap empty;
    if (auto* m = std::get_if<std::shared_ptr<ValueMap>>(&data_); m && *m) return **m;
    return empty;
}

const Value& Value::operator[](const std::string& key) const {
    const ValueMap& map = asMap();
    // find does not insert, unlike the map's own operator[]. A miss returns the null value, whose
    // asMap() is empty, so chained lookups such as v["a"]["b"] need no checks in between.
    auto it = map.find(key);
    return it == map.end() ? nullValue() : it->second;
}

}  // namespace engine
