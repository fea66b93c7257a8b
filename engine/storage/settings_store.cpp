// The settings file: {"key": {"type": "int", "value": 3}, ...}.
//
// Sections: conversions · reading · typed access · writing
//
// What must stay true: the file on disk is always either the previous complete store or the new
// complete store, even with two copies of the game on one file. A write takes "<file>.lock"
// (flock), writes a temporary of its own ("<file>.tmp-<pid>-<n>") in the same folder, fsyncs it,
// renames it over the file and fsyncs the folder; a crash anywhere leaves the old file (and maybe
// a stray temporary, which is never read and is removed by the next write, under the lock).

#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/storage/file_utils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace engine {
namespace {

using Type = SettingsStore::Type;
using Entry = SettingsStore::Entry;

// --- conversions -----------------------------------------------------------------------------------

bool parseWhole(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

// The entry as a number, when it is one or holds one.
bool numberOf(const Entry& e, double& out) {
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
            return parseWhole(std::get<std::string>(e.value), out);
    }
    return false;
}

// Floats keep their own precision when read back as floats (0.1f stays 0.1f).
std::string textOf(const Entry& e) {
    std::ostringstream out;
    out.precision(std::numeric_limits<double>::max_digits10);
    switch (e.type) {
        case Type::Bool:
            return std::get<bool>(e.value) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int>(e.value));
        case Type::Float:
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
json numberToJson(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

bool numberFromJson(const json& j, double& out) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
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

// --- reading ---------------------------------------------------------------------------------------

// Reads the whole document; `why` says why nothing could be read (not JSON, not an object). Every
// entry that cannot be used is left out and described in `badEntries`: one damaged entry never
// costs the others.
std::map<std::string, Entry> decode(const std::string& text, std::string& why,
                                    std::vector<std::string>& badEntries) {
    std::map<std::string, Entry> out;
    json doc = json::parse(text, nullptr, false);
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
            if (!value.is_number_integer()) {
                bad("int value expected");
                continue;
            }
            // Above INT64_MAX the reader keeps an unsigned number: out of range like any other.
            bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                            : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<int64_t>() <= std::numeric_limits<int>::max();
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
        out[it.key()] = std::move(entry);
    }
    return out;
}

std::string encode(const std::map<std::string, Entry>& entries) {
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
                value = numberToJson(std::get<float>(e.value));
                break;
            case Type::Double:
                value = numberToJson(std::get<double>(e.value));
                break;
            case Type::String:
                value = std::get<std::string>(e.value);
                break;
        }
        doc[key] = {{"type", SettingsStore::typeName(e.type)}, {"value", value}};
    }
    // Text that is not UTF-8 is written with replacement characters instead of failing the save.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// --- writing ---------------------------------------------------------------------------------------

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Holds an exclusive lock on "<file>.lock" while one writer (of any copy of the game) writes.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // flock needs no write access: a lock file this user may only read (left by another
        // account, say) still locks.
        if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = "cannot open the lock " + path + ": " + std::strerror(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Temporaries are "<file>.tmp-<pid>-<n>": two writers never share one.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Whether `name` is one of our temporaries for the file named `file`: exactly
// "<file>.tmp-<digits>-<digits>", never a file of the user's that merely starts alike.
bool isOurTemporary(const std::string& name, const std::string& file) {
    const std::string prefix = file + ".tmp-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    int groups = 1;
    bool digitBefore = false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else if (c == '-' && digitBefore && groups == 1) {
            groups = 2;
            digitBefore = false;
        } else {
            return false;
        }
    }
    return groups == 2 && digitBefore;
}

// Temporaries left by a writer that died mid-write. Only called under the lock, when no other
// writer can be writing one.
void removeStrayTemporaries(const fs::path& target) {
    const std::string file = target.filename().string();
    std::error_code ec;
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (isOurTemporary(name, file) && it->is_regular_file(typeError)) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

// Empty on success, else what went wrong.
std::string writeAtomically(const std::string& path, const std::string& data) {
    fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();

    FileLock lock(path + ".lock");
    if (!lock.error().empty()) return lock.error();
    removeStrayTemporaries(target);

    const std::string tmp = temporaryName(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + tmp + ": " + std::strerror(errno);
    bool ok = writeAll(fd, data);
    int err = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return "cannot write " + tmp + ": " + std::strerror(err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return "cannot rename " + tmp + " to " + path + ": " + std::strerror(err);
    }
    // The rename itself must reach the disk too.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

const char* SettingsStore::typeName(Type type) {
    switch (type) {
        case Type::Bool:
            return "bool";
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::Double:
            return "double";
        case Type::String:
            return "string";
    }
    return "?";
}

SettingsStore::~SettingsStore() {
    {
        std::lock_guard<std::mutex> lock(writerMutex_);
        stopping_ = true;
    }
    writerWake_.notify_all();
    if (writer_.joinable()) writer_.join();
    finishPendingWrites();
}

void SettingsStore::open(const std::string& path) {
    // What the old file still owes goes there before the store turns to the new one.
    finishPendingWrites();
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    dirty_ = false;
    failedWrites_ = retryFrames_ = waitFrames_ = 0;
    path_.clear();
    if (path.empty()) return;
    // Through a link the real file is read and replaced (the link stays); a FIFO or a device
    // would block the game or swallow its settings.
    std::string real;
    std::string problem = FileUtils::outputPathProblem(path, real);
    if (!problem.empty()) {
        logError("settings file %s cannot be used (%s); settings are kept in memory only", path.c_str(),
                 problem.c_str());
        return;
    }
    path_ = real;

    std::error_code ec;
    if (!fs::exists(path_, ec)) return;  // first start: nothing stored yet
    std::ifstream in(path_, std::ios::binary);
    std::string text;
    std::string why;
    if (!in) {
        why = "cannot be opened";
    } else {
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
        if (in.bad()) why = "cannot be read";
    }
    std::vector<std::string> badEntries;
    if (why.empty()) entries_ = decode(text, why, badEntries);
    if (why.empty() && badEntries.empty()) return;
    for (const std::string& entry : badEntries)
        logError("settings file %s: %s, skipped", path_.c_str(), entry.c_str());

    // Keep the damaged file for whoever wants to look at it; the next flush replaces the original.
    const std::string aside = path_ + ".damaged";
    fs::copy_file(path_, aside, fs::copy_options::overwrite_existing, ec);
    std::string outcome = why.empty() ? std::to_string(badEntries.size()) + " damaged entr" +
                                            (badEntries.size() == 1 ? "y" : "ies") + " skipped, " +
                                            std::to_string(entries_.size()) + " kept"
                                      : why + "; starting empty";
    if (ec) {
        logError("settings file %s is damaged (%s); could not keep a copy (%s)", path_.c_str(),
                 outcome.c_str(), ec.message().c_str());
    } else {
        logError("settings file %s is damaged (%s); kept aside as %s", path_.c_str(), outcome.c_str(),
                 aside.c_str());
    }
}

// --- typed access ----------------------------------------------------------------------------------

bool SettingsStore::getBoolForKey(const std::string& key, bool fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const Entry& e = it->second;
    if (e.type == Type::String) {
        const std::string& s = std::get<std::string>(e.value);
        if (s == "true") return true;
        if (s == "false") return false;
    }
    double n = 0.0;
    return numberOf(e, n) ? n != 0.0 : fallback;
}

int SettingsStore::getIntegerForKey(const std::string& key, int fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    if (it->second.type == Type::Int) return std::get<int>(it->second.value);
    double n = 0.0;
    if (!numberOf(it->second, n) || !std::isfinite(n)) return fallback;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(n);
}

float SettingsStore::getFloatForKey(const std::string& key, float fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    if (it->second.type == Type::Float) return std::get<float>(it->second.value);
    double n = 0.0;
    return numberOf(it->second, n) ? static_cast<float>(n) : fallback;
}

double SettingsStore::getDoubleForKey(const std::string& key, double fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    double n = 0.0;
    return numberOf(it->second, n) ? n : fallback;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    return textOf(it->second);
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = Entry{Type::Bool, value};
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = Entry{Type::Int, value};
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = Entry{Type::Float, value};
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = Entry{Type::Double, value};
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = Entry{Type::String, value};
}

bool SettingsStore::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.count(key) != 0;
}

void SettingsStore::deleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(key);
}

std::map<std::string, SettingsStore::Entry> SettingsStore::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

void SettingsStore::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

bool SettingsStore::flush() { return writeNow(false); }

bool SettingsStore::writeNow(bool onlyIfDirty) {
    // Writes take turns, each writing the store as it is when its turn comes, so an older snapshot
    // never lands after a newer one. The file is written outside the value lock: the host's
    // threads keep reading and writing values meanwhile.
    std::lock_guard<std::mutex> writing(writeMutex_);
    std::string path;
    std::string data;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (path_.empty()) {
            dirty_ = false;
            return true;  // a store in memory only has nothing to write
        }
        if (onlyIfDirty && !dirty_) return true;
        dirty_ = false;
        path = path_;
        data = encode(entries_);
    }
    std::string error = writeAtomically(path, data);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error.empty()) {
        if (path_ == path) dirty_ = true;  // owed: a later hand-over tries again
        noteFailedWrite(error);
        return false;
    }
    if (failedWrites_ > 0)
        logInfo("settings saved again after %d failed attempt%s", failedWrites_,
                failedWrites_ == 1 ? "" : "s");
    failedWrites_ = 0;
    retryFrames_ = 0;
    waitFrames_ = 0;
    writes_.fetch_add(1);
    return true;
}

void SettingsStore::noteFailedWrite(const std::string& error) {
    // A full disk or a read-only folder fails every write until someone makes room: try again
    // after a growing wait (half a second of frames, doubling to a minute), and say so once, then
    // now and then (after 2, 4, 8 ... failures), instead of a line a frame.
    ++failedWrites_;
    retryFrames_ = failedWrites_ == 1 ? kFirstRetryFrames : std::min(retryFrames_ * 2, kLongestRetryFrames);
    waitFrames_ = retryFrames_;
    if (failedWrites_ == 1) {
        logError("settings not saved: %s (kept in memory; trying again now and then)", error.c_str());
    } else if ((failedWrites_ & (failedWrites_ - 1)) == 0) {
        logError("settings still not saved after %d attempts: %s (next try in %d frames)", failedWrites_,
                 error.c_str(), waitFrames_);
    }
}

void SettingsStore::requestFlush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!path_.empty()) dirty_ = true;
}

void SettingsStore::startPendingWrite() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dirty_) return;
        // After a failed write the store waits before the next try.
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
    }
#ifdef __EMSCRIPTEN__
    // The browser build has no threads (and its files live in memory): the frame's one write
    // happens here.
    writeNow(true);
    return;
#endif
    {
        std::lock_guard<std::mutex> lock(writerMutex_);
        if (stopping_) return;
        handedOver_ = true;
        if (!writer_.joinable()) writer_ = std::thread([this] { writerLoop(); });
    }
    writerWake_.notify_one();
}

void SettingsStore::writerLoop() {
    std::unique_lock<std::mutex> lock(writerMutex_);
    for (;;) {
        writerWake_.wait(lock, [this] { return handedOver_ || stopping_; });
        if (!handedOver_) return;  // stopping with nothing handed over
        handedOver_ = false;
        writing_ = true;
        lock.unlock();
        writeNow(true);
        lock.lock();
        writing_ = false;
        writerIdle_.notify_all();
    }
}

bool SettingsStore::finishPendingWrites() {
    {
        std::unique_lock<std::mutex> lock(writerMutex_);
        writerIdle_.wait(lock, [this] { return !writing_; });
    }
    return writeNow(true);
}

void SettingsStore::waitForWriter() {
    std::unique_lock<std::mutex> lock(writerMutex_);
    writerIdle_.wait(lock, [this] { return !writing_ && (!handedOver_ || stopping_); });
}

bool SettingsStore::hasPendingWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_;
}

}  // namespace engine
