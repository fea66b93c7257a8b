// The settings store: typed values in memory, read from and written to the settings file.
//
// Sections: opening · typed access · writing (the writer thread). The file's format is
// settings_format.cpp, the locked atomic write settings_file.cpp.
//
// What must stay true: the file on disk is always either the previous complete store or the new
// complete store, even with two copies of the game on one file. A write takes "<file>.lock"
// (flock), writes a temporary of its own ("<file>.tmp-<pid>-<n>") in the same folder, fsyncs it,
// renames it over the file and fsyncs the folder; a crash anywhere leaves the old file (and maybe
// a stray temporary, which is never read and is removed by the next write, under the lock).

#include "engine/storage/settings_store.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/settings_file.h"
#include "engine/storage/settings_format.h"

namespace fs = std::filesystem;

namespace engine {

using settings_file::writeAtomically;
using settings_format::decode;
using settings_format::encode;
using settings_format::numberOf;
using settings_format::textOf;
using Type = SettingsStore::Type;
using Entry = SettingsStore::Entry;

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
