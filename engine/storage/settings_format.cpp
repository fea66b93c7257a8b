// The settings file's format: {"key": {"type": "int", "value": 3}, ...}, and the conversions
// between the stored types that the typed getters make.
//
// Sections: conversions · reading · writing

#include "engine/storage/settings_format.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace engine::settings_format {

using Type = SettingsStore::Type;

namespace {

// --- conversions -----------------------------------------------------------------------------------

bool parseWhole(const std::string& s, double& out) {
    // A failed parse leaves `out` untouched, here and in the checks below.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod reports a range error only through errno and doesn't reset it on success, so a stale
    // ERANGE would make a good number look out of range.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // The number must reach the end of the text: "12abc" stops at 'a' and is refused, as is "5 "
    // with its trailing space, while " 5" passes because strtod skips leading blanks. "1e999"
    // overflows and sets ERANGE.
    if (end == s.c_str() || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

// The entry as a number, when it is one or holds one.
bool numberOf(const Entry& e, double& out) {
    // The tag picks the std::get, so `type` and the alternative held in `value` must agree; a
    // mismatch throws std::bad_variant_access.
    switch (e.type) {
        case Type::Bool:
            out = std::get<bool>(e.value) ? 1.0 : 0.0;
            return true;
        case Type::Int:
            out = std::get<int>(e.value);
            return true;
        case Type::Float:
            out = std::get<float>(e.value);
            return true;
        case Type::Double:
            out = std::get<double>(e.value);
            return true;
        case Type::String:
            // Only numeric text converts: a stored string "true" gives false here, although a
            // stored bool true gives 1.
            return parseWhole(std::get<std::string>(e.value), out);
    }
    return false;
}

// Floats keep their own precision when read back as floats (0.1f stays 0.1f).
std::string textOf(const Entry& e) {
    std::ostringstream out;
    // 17 significant digits, enough for a double to survive the trip through text and back.
    out.precision(std::numeric_limits<double>::max_digits10);
    switch (e.type) {
        case Type::Bool:
            return std::get<bool>(e.value) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int>(e.value));
        case Type::Float:
            // Nine digits identify a float: 0.1f becomes "0.100000001", where the double setting
            // would print the widening noise, "0.10000000149011612".
            out.precision(std::numeric_limits<float>::max_digits10);
            out << std::get<float>(e.value);
            return out.str();
        case Type::Double:
            out << std::get<double>(e.value);
            return out.str();
        case Type::String:
            return std::get<std::string>(e.value);
    }
    return {};
}

// JSON has no NaN or infinity; those few values travel as text.
namespace {

// As plain numbers these values would be dumped as null, which numberFromJson refuses, so the
// entry would be lost on the next read.
json numberToJson(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

bool numberFromJson(const json& j, double& out) {
    // Integers count too, so a float or double entry whose value is written as 3 reads as 3.0.
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Exactly the three spellings numberToJson writes; other text, even "1.5", is refused.
        if (s == "nan")
            out = std::numeric_limits<double>::quiet_NaN();
        else if (s == "inf")
            out = std::numeric_limits<double>::infinity();
        else if (s == "-inf")
            out = -std::numeric_limits<double>::infinity();
        else
            return false;
        return true;
    }
    return false;
}

}  // namespace

// --- reading ---------------------------------------------------------------------------------------

std::map<std::string, Entry> decode(const std::string& text, std::string& why,
                                    std::vector<std::string>& badEntries) {
    std::map<std::string, Entry> out;
    // The `false` turns parse exceptions off; broken text, including empty text, comes back as a
    // discarded value instead.
    json doc = json::parse(text, nullptr, false);
    // Damage to the whole document sets `why` and gives an empty map. Damage to one entry only
    // adds a line to `badEntries`, and the other entries are still read. A valid "{}" also gives
    // an empty map, but leaves `why` alone.
    if (doc.is_discarded()) {
        why = "not valid JSON (truncated?)";
        return {};
    }
    if (!doc.is_object()) {
        why = "the top level is not an object";
        return {};
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const json& item = it.value();
        auto bad = [&](const char* what) { badEntries.push_back("entry \"" + it.key() + "\": " + what); };
        // The order matters: operator[] on a const object needs the key to exist, so contains()
        // has to come first.
        if (!item.is_object() || !item.contains("type") || !item.contains("value") ||
            !item["type"].is_string()) {
            bad("needs a type and a value");
            continue;
        }
        const std::string& type = item["type"].get_ref<const std::string&>();
        const json& value = item["value"];
        Entry entry;
        double number = 0.0;
        if (type == "bool") {
            if (!value.is_boolean()) {
                bad("bool value expected");
                continue;
            }
            entry.type = Type::Bool;
            entry.value = value.get<bool>();
        } else if (type == "int") {
            // A value written as 3.0 is a floating-point number to the parser and is refused here.
            if (!value.is_number_integer()) {
                bad("int value expected");
                continue;
            }
            // Above INT64_MAX the reader keeps an unsigned number: out of range like any other.
            bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                            : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<int64_t>() <= std::numeric_limits<int>::max();
            // 3000000000 is above 2147483647 and stops here; the cast below would otherwise
            // silently change it.
            if (!fits) {
                bad("int out of range");
                continue;
            }
            entry.type = Type::Int;
            entry.value = static_cast<int>(value.get<int64_t>());
        } else if (type == "float") {
            if (!numberFromJson(value, number)) {
                bad("float value expected");
                continue;
            }
            // Infinity is stored as "inf"; a finite number too large for a float is damage.
            if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
                bad("float out of range");
                continue;
            }
            // Infinity and NaN get past the range check and keep their meaning in the cast; a
            // finite 1e39 doesn't get this far.
            entry.type = Type::Float;
            entry.value = static_cast<float>(number);
        } else if (type == "double") {
            if (!numberFromJson(value, number)) {
                bad("double value expected");
                continue;
            }
            entry.type = Type::Double;
            entry.value = number;
        } else if (type == "string") {
            if (!value.is_string()) {
                bad("string value expected");
                continue;
            }
            entry.type = Type::String;
            entry.value = value.get<std::string>();
        } else {
            bad("unknown type");
            continue;
        }
        // Reached only when type and value have both been accepted, so a half-filled entry is
        // never stored.
        out[it.key()] = std::move(entry);
    }
    return out;
}

std::string encode(const std::map<std::string, Entry>& entries) {
    // Starts as an object so that an empty map is written as "{}"; a default json would be written
    // as null, which decode refuses.
    json doc = json::object();
    for (const auto& [key, e] : entries) {
        json value;
        switch (e.type) {
            case Type::Bool:
                value = std::get<bool>(e.value);
                break;
            case Type::Int:
                value = std::get<int>(e.value);
                break;
            case Type::Float:
                // Widening to double is exact, so decode's cast back to float gives the same
                // value.
                value = numberToJson(std::get<float>(e.value));
                break;
            case Type::Double:
                value = numberToJson(std::get<double>(e.value));
                break;
            case Type::String:
                value = std::get<std::string>(e.value);
                break;
        }
        // The names typeName gives have to match the words decode compares against, or the entry
        // is reported as an unknown type. An int 3 becomes {"type": "int", "value": 3}.
        doc[key] = {{"type", SettingsStore::typeName(e.type)}, {"value", value}};
    }
    // Text that is not UTF-8 is written with replacement characters instead of failing the save.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace engine::settings_format
