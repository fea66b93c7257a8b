#pragma once
// Tracks of animations over a Skeleton (no mixing between entries).
//
// Tracks are applied in ascending order each update; higher tracks overwrite lower ones. Each track
// has a current entry and a queue linked through next(). setAnimation replaces the current entry
// and drops the queue; addAnimation appends, starting the entry when the previous one ends (delay
// <= 0: a non-looping one at its end, a looping one at the end of the loop in progress; the delay is
// added to that moment) or `delay` seconds after the previous one started. A non-looping entry that
// ends with nothing queued stays current and holds its last frame. Clearing keeps the pose.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace engine {

class Skeleton;

class TrackEntry {
public:
    const std::string& animationName() const { return animation_->name; }
    const Animation* animation() const { return animation_; }
    int trackIndex() const { return track_; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    // The entry queued after this one, or nullptr.
    TrackEntry* next() const { return next_.get(); }
    // Seconds played since the entry started (keeps growing past the end).
    float trackTime() const { return trackTime_; }
    // Where in the animation the pose is taken from.
    float animationTime() const;
    bool isComplete() const { return !loop_ && trackTime_ >= animation_->duration; }
    float delay() const { return delay_; }

private:
    friend class AnimationState;
    const Animation* animation_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float trackTime_ = 0;
    float lastEventTime_ = -1;      // animation time of the last event check
    bool completed_ = false;        // a non-looping entry reports its end once
    bool holdFirstUpdate_ = false;  // started during a frame whose update has not run yet
    float delay_ = 0;               // as given to addAnimation
    float startAt_ = 0;             // previous entry's track time at which this one starts
    std::unique_ptr<TrackEntry> next_;
};

class AnimationState {
public:
    using EntryListener = std::function<void(TrackEntry*)>;
    using EventListener = std::function<void(TrackEntry*, const EventData&)>;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
    ~AnimationState();

    // nullptr (and a log line) when the animation does not exist; the track is then unchanged.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTrack(int track);
    void clearTracks();
    // Indices of the tracks that have a current entry, ascending.
    std::vector<int> activeTracks() const;

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    // The entry's time starts with the update after the next one: for entries started during a
    // frame before that frame's update, so their time counts from the next frame.
    void holdFirstUpdate(TrackEntry* entry) {
        if (entry) entry->holdFirstUpdate_ = true;
    }
    // Advances every track by dt * timeScale, starting queued entries whose time has come.
    void update(float dt);
    // Poses the skeleton from every track (world transforms are not updated).
    void apply(Skeleton& skeleton);

    void setStartListener(EntryListener listener) { onStart_ = std::move(listener); }
    // Every loop end of a looping entry; once for a non-looping one.
    void setCompleteListener(EntryListener listener) { onComplete_ = std::move(listener); }
    // When an entry stops being current (replaced, cleared, or followed by the next).
    void setEndListener(EntryListener listener) { onEnd_ = std::move(listener); }
    void setEventListener(EventListener listener) { onEvent_ = std::move(listener); }

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        // Properties the previous entry posed, put back to setup before the new one applies.
        const Animation* previous = nullptr;
    };
    TrackEntry* start(int track, const Animation* animation, bool loop);
    void endEntry(TrackEntry* entry);
    void retire(std::unique_ptr<TrackEntry> entry);
    void fireEvents(TrackEntry* entry, float from, float to);

    std::shared_ptr<const SkeletonData> data_;
    std::map<int, Track> tracks_;
    // Entries that stopped being current live until the next update, so pointers handed to
    // listeners and callers stay valid for the rest of the frame.
    std::vector<std::unique_ptr<TrackEntry>> retired_;
    // Listener calls and updates in progress: entries they may still hold are not freed meanwhile.
    int busy_ = 0;
    struct Busy {
        int& depth;
        explicit Busy(int& d) : depth(d) { ++depth; }
        ~Busy() { --depth; }
    };
    float timeScale_ = 1.0f;
    EntryListener onStart_, onComplete_, onEnd_;
    EventListener onEvent_;
};

// Poses `skeleton` from `animation` at `time` (seconds into the animation).
void applyAnimation(const Animation& animation, Skeleton& skeleton, float time);
// Puts every property `animation` has a timeline for back to its setup value.
void resetAnimatedProperties(const Animation& animation, Skeleton& skeleton);

}  // namespace engine
