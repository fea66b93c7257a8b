#pragma once
// The persistent key-value settings store.
//
// Typed get/set with defaults; a key read as a different type than it was stored converts when it
// can and otherwise gives the default. flush() writes the whole store atomically: a temporary file
// of the writer's own in the same folder, fsync, rename over the old file, all under a lock file,
// so two copies of the game on one file never lose it. A missing file reads as empty. A damaged
// entry (wrong type, a number out of range) is logged and left out; every other entry is kept. A
// file that cannot be read at all starts the store empty. Either way the damaged original is kept
// aside as "<file>.damaged" (never overwritten while being read).
//
// Writes during play: requestFlush() only marks the store; the director hands the marked store
// to a background writer once per frame (startPendingWrite), so all the writes of one frame share
// one durable write and the frame never waits for the disk. finishPendingWrites() (quit, a new
// file) writes what is still owed, on the calling thread. A write that fails (a full disk, a
// read-only folder) keeps the values owed; the hand-over tries again after a growing wait (from
// half a second of frames up to a minute), the first failure is logged and then a summary now
// and then, and the owed values are written once the disk takes them.
//
// Thread safety: every call takes the store's lock, so the host's threads may read and write
// values while the main thread plays.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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
    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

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

    // Writes to disk now; false (and a log line) when the file cannot be written. Values stay in
    // memory.
    bool flush();
    // Marks the store as owing a write (any thread); nothing touches the disk yet.
    void requestFlush();
    // Hands an owed write to the background writer (the director, once per frame).
    void startPendingWrite();
    // Waits for the background writer, then writes what is still owed. false when that fails.
    bool finishPendingWrites();
    // Waits until a write handed to the background writer is done (nothing is written here).
    void waitForWriter();
    bool hasPendingWrites() const;
    // Durable writes done so far.
    uint64_t writeCount() const { return writes_.load(); }

    static const char* typeName(Type type);

    // Frames the hand-over waits after the first failed write, and at most.
    static constexpr int kFirstRetryFrames = 30;
    static constexpr int kLongestRetryFrames = 3600;
    // Failed writes since the last one that worked, and the frames left before the next try.
    int failedWrites() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return failedWrites_;
    }
    int framesBeforeRetry() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return waitFrames_;
    }

private:
    bool writeNow(bool onlyIfDirty);
    void writerLoop();
    void noteFailedWrite(const std::string& error);  // under mutex_

    mutable std::mutex mutex_;
    std::string path_;
    std::map<std::string, Entry> entries_;
    bool dirty_ = false;    // under mutex_
    int failedWrites_ = 0;  // under mutex_
    int retryFrames_ = 0;   // the wait after the last failure
    int waitFrames_ = 0;    // hand-overs still to skip

    std::mutex writeMutex_;  // one write at a time
    std::atomic<uint64_t> writes_{0};

    std::mutex writerMutex_;  // the background writer's state
    std::condition_variable writerWake_;
    std::condition_variable writerIdle_;
    std::thread writer_;
    bool handedOver_ = false;
    bool writing_ = false;
    bool stopping_ = false;
};

}  // namespace engine
