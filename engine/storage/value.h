#pragma once
// A dynamically typed value, as read from property lists: nested dictionaries and arrays of
// strings, integers, reals, booleans and data.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { None, Bool, Integer, Real, String, Data, Array, Dictionary };

    Value() = default;
    Value(bool b) : data_(b) {}
    Value(int64_t i) : data_(i) {}
    Value(int i) : data_(static_cast<int64_t>(i)) {}
    Value(double d) : data_(d) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    Value(ValueVector v) : data_(std::make_shared<ValueVector>(std::move(v))) {}
    Value(ValueMap m) : data_(std::make_shared<ValueMap>(std::move(m))) {}

    Type type() const;
    bool isNull() const { return type() == Type::None; }

    // Conversions are lenient, as property-list readers must be: numbers convert between integer
    // and real, strings that hold numbers convert to numbers, anything else gives the fallback.
    bool asBool(bool fallback = false) const;
    int64_t asInt(int64_t fallback = 0) const;
    double asDouble(double fallback = 0.0) const;
    float asFloat(float fallback = 0.0f) const { return static_cast<float>(asDouble(fallback)); }
    std::string asString(const std::string& fallback = {}) const;
    const std::vector<uint8_t>& asData() const;
    const ValueVector& asVector() const;
    const ValueMap& asMap() const;

    // Dictionary lookup; a null value when absent or when this is not a dictionary.
    const Value& operator[](const std::string& key) const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<uint8_t>,
                 std::shared_ptr<ValueVector>, std::shared_ptr<ValueMap>>
        data_;
};

}  // namespace engine
