#pragma once
// The persistent key-value settings store.
//
// Typed get/set with defaults; a key read as a different type than it was stored converts when it
// can and otherwise gives the default. flush() writes the whole store atomically: a temporary file
// in the same folder, fsync, rename over the old file. A missing file reads as empty. A damaged or
// truncated file is logged, kept aside as "<file>.damaged" (never overwritten while being read)
// and the store starts empty.
//
// Thread safety: every call takes the store's lock, so the host's threads may read and write
// values while the main thread plays.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
public:
    enum class Type { Bool, Int, Float, Double, String };
    struct Entry {
        Type type = Type::Int;
        std::variant<bool, int, float, double, std::string> value;
    };

    static SettingsStore& instance();

    // Loads from `path` (replacing what is in memory). An empty path means memory only.
    void open(const std::string& path);
    const std::string& path() const { return path_; }

    bool getBoolForKey(const std::string& key, bool fallback = false) const;
    int getIntegerForKey(const std::string& key, int fallback = 0) const;
    float getFloatForKey(const std::string& key, float fallback = 0.0f) const;
    double getDoubleForKey(const std::string& key, double fallback = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& fallback = {}) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    std::map<std::string, Entry> entries() const;
    void clear();

    // Writes to disk; false (and a log line) when the file cannot be written. Values stay in memory.
    bool flush();

    static const char* typeName(Type type);

private:
    mutable std::mutex mutex_;
    std::string path_;
    std::map<std::string, Entry> entries_;
};

}  // namespace engine
