/*
 * Plays animations on numbered tracks and writes the result into a Skeleton's bones, slots and
 * draw order. update moves time: it advances the current entries, fires events and completion, and
 * hands over to queued entries. apply then samples the current entries without moving time. An
 * entry is owned by its track or by the entry queued before it, and moves to retired_ when it
 * stops being current, so a listener may replace or clear entries in the middle of an update.
 * apply leaves world matrices stale, so updateWorldTransform has to follow it.
 */
#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/skeleton/skeleton.h"

namespace engine {

namespace {

// Index of the last key at or before `time` (keys sorted by time; time >= keys[0].time).
template <class Key>
size_t keyAt(const std::vector<Key>& keys, float time) {
    // Finds the first key later than time and steps back one. With keys at 0, 0.5 and 1, time 0.5
    // finds index 2 and returns 1; among keys sharing a time the last wins. A time before the
    // first key would make the subtraction wrap around, so callers compare with front().time
    // first.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return static_cast<size_t>(it - keys.begin()) - 1;
}

// fmod keeps the sign of its input, hence a correction on either side: 350 becomes -10 and -270
// becomes 90. Exactly 180 or -180 is left as it is.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Bit 0 of channels selects x and bit 1 selects y, so a timeline for one axis leaves the other
// untouched. Rotation has a single value and ignores the bits.
void resetBoneProperty(const BoneTimeline& tl, Bone& bone) {
    const BoneData& s = *bone.data;
    const bool x = tl.channels & 1, y = tl.channels & 2;
    switch (tl.kind) {
        case BoneTimeline::Rotate:
            bone.rotation = s.rotation;
            break;
        case BoneTimeline::Translate:
            if (x) bone.x = s.x;
            if (y) bone.y = s.y;
            break;
        case BoneTimeline::Scale:
            if (x) bone.scaleX = s.scaleX;
            if (y) bone.scaleY = s.scaleY;
            break;
        case BoneTimeline::Shear:
            if (x) bone.shearX = s.shearX;
            if (y) bone.shearY = s.shearY;
            break;
    }
}

// Computes the value from the setup pose, not from the bone's present one, so applying the same
// time twice does not accumulate. The timeline must have at least one key.
void applyBoneTimeline(const BoneTimeline& tl, Bone& bone, float time) {
    const BoneData& setup = *bone.data;
    float v[2];
    if (time < tl.keys.front().time) {
        resetBoneProperty(tl, bone);
        return;
    }
    size_t i = keyAt(tl.keys, time);
    const BoneKey& k0 = tl.keys[i];
    // Past the last key there is nothing to blend towards, so its value is held.
    if (i + 1 >= tl.keys.size()) {
        v[0] = k0.value[0];
        v[1] = k0.value[1];
    } else {
        const BoneKey& k1 = tl.keys[i + 1];
        float span = k1.time - k0.time;
        float t = span > 0 ? (time - k0.time) / span : 1.0f;
        for (int c = 0; c < 2; ++c) {
            float diff = k1.value[c] - k0.value[c];
            // From 170 to -170 the raw difference is -340, which wraps to 20, so the bone turns on
            // to 190 instead of swinging back through 0.
            if (tl.kind == BoneTimeline::Rotate) diff = wrapDegrees(diff);  // the short way round
            v[c] = k0.value[c] + diff * k0.curve[c].apply(t);
        }
    }
    const bool x = tl.channels & 1, y = tl.channels & 2;
    switch (tl.kind) {
        case BoneTimeline::Rotate:
            bone.rotation = setup.rotation + v[0];
            break;
        case BoneTimeline::Translate:
            if (x) bone.x = setup.x + v[0];
            if (y) bone.y = setup.y + v[1];
            break;
        // Scale keys are factors where the other kinds are offsets: a setup scale of 0.5 with a
        // key of 2 gives 1, and a key of 1 means the setup scale.
        case BoneTimeline::Scale:
            if (x) bone.scaleX = setup.scaleX * v[0];
            if (y) bone.scaleY = setup.scaleY * v[1];
            break;
        case BoneTimeline::Shear:
            if (x) bone.shearX = setup.shearX + v[0];
            if (y) bone.shearY = setup.shearY + v[1];
            break;
    }
}

// Colour keys are absolute and replace the setup colour, unlike bone keys; the setup colour only
// shows before the first key.
void applyColorTimeline(const ColorTimeline& tl, Slot& slot, float time) {
    Color4F c;
    if (time < tl.keys.front().time) {
        c = slot.data().color;
    } else {
        size_t i = keyAt(tl.keys, time);
        const ColorKey& k0 = tl.keys[i];
        if (i + 1 >= tl.keys.size()) {
            c = k0.color;
        } else {
            const ColorKey& k1 = tl.keys[i + 1];
            float span = k1.time - k0.time;
            float p = k0.curve.apply(span > 0 ? (time - k0.time) / span : 1.0f);
            c.r = k0.color.r + (k1.color.r - k0.color.r) * p;
            c.g = k0.color.g + (k1.color.g - k0.color.g) * p;
            c.b = k0.color.b + (k1.color.b - k0.color.b) * p;
            c.a = k0.color.a + (k1.color.a - k0.color.a) * p;
        }
    }
    Color4F& out = slot.color();
    // Only the flagged parts are written, so a timeline for alpha alone keeps whatever rgb the
    // slot has.
    if (tl.setsRgb) out.r = c.r, out.g = c.g, out.b = c.b;
    if (tl.setsAlpha) out.a = c.a;
}

}  // namespace

// Touches only properties that have a timeline; the rest keep their values. Bone and slot indices
// are used directly, so the animation must belong to the same skeleton data.
void applyAnimation(const Animation& animation, Skeleton& skeleton, float time) {
    auto& bones = skeleton.bones();
    auto& slots = skeleton.slots();
    for (const BoneTimeline& tl : animation.bones)
        applyBoneTimeline(tl, bones[static_cast<size_t>(tl.bone)], time);
    // Attachments switch at their key with no blending, and go through setAttachment so that the
    // name is resolved against the active skin.
    for (const AttachmentTimeline& tl : animation.attachments) {
        const std::string& name = time < tl.keys.front().time
                                      ? slots[static_cast<size_t>(tl.slot)].data().attachment
                                      : tl.keys[keyAt(tl.keys, time)].name;
        skeleton.setAttachment(tl.slot, name);
    }
    for (const ColorTimeline& tl : animation.colors)
        applyColorTimeline(tl, slots[static_cast<size_t>(tl.slot)], time);
    if (!animation.drawOrder.empty()) {
        // An empty order never matches the slot count of a skeleton with slots, which makes
        // setDrawOrder fall back to slot index order.
        if (time < animation.drawOrder.front().time)
            skeleton.setDrawOrder({});
        else
            skeleton.setDrawOrder(animation.drawOrder[keyAt(animation.drawOrder, time)].order);
    }
}

void resetAnimatedProperties(const Animation& animation, Skeleton& skeleton) {
    auto& bones = skeleton.bones();
    auto& slots = skeleton.slots();
    for (const BoneTimeline& tl : animation.bones) resetBoneProperty(tl, bones[static_cast<size_t>(tl.bone)]);
    for (const AttachmentTimeline& tl : animation.attachments)
        skeleton.setAttachment(tl.slot, slots[static_cast<size_t>(tl.slot)].data().attachment);
    for (const ColorTimeline& tl : animation.colors) {
        Slot& slot = slots[static_cast<size_t>(tl.slot)];
        if (tl.setsRgb)
            slot.color().r = slot.data().color.r, slot.color().g = slot.data().color.g,
            slot.color().b = slot.data().color.b;
        if (tl.setsAlpha) slot.color().a = slot.data().color.a;
    }
    if (!animation.drawOrder.empty()) skeleton.setDrawOrder({});
}

// --- entries -------------------------------------------------------------------------------------

float TrackEntry::animationTime() const {
    const float duration = animation_->duration;
    // Also keeps a zero duration away from the fmod below.
    if (duration <= 0.0f) return 0.0f;
    // A 2 second loop at track time 4.5 is posed at 0.5, and at exactly 4 it is back at 0.
    if (loop_) return std::fmod(trackTime_, duration);
    return std::min(trackTime_, duration);
}

// --- state ---------------------------------------------------------------------------------------

AnimationState::~AnimationState() = default;

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    const Animation* animation = data_ ? data_->findAnimation(name) : nullptr;
    if (!animation) {
        logWarning("skeleton %s has no animation \"%s\"", data_ ? data_->jsonFile().c_str() : "(none)",
                   name.c_str());
        return nullptr;
    }
    return start(track, animation, loop);
}

// Makes the new entry current before the end listener runs, so getCurrent called from that
// listener already returns the replacement. The end listener runs before the start listener.
TrackEntry* AnimationState::start(int track, const Animation* animation, bool loop) {
    if (track < 0) track = 0;
    Track& t = tracks_[track];
    std::unique_ptr<TrackEntry> old = std::move(t.current);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation_ = animation;
    entry->track_ = track;
    entry->loop_ = loop;
    TrackEntry* raw = entry.get();
    t.current = std::move(entry);
    if (old) {
        t.previous = old->animation_;
        TrackEntry* ended = old.get();
        retire(std::move(old));  // queued entries go with it
        endEntry(ended);
    }
    if (onStart_) {
        // Raises busy_ so that retire does not prune entries while the listener may still hold
        // them. The listener is called through a copy, because it may install another listener and
        // would otherwise destroy the function being run.
        Busy busy(busy_);
        EntryListener listener = onStart_;
        listener(raw);
    }
    return raw;
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const Animation* animation = data_ ? data_->findAnimation(name) : nullptr;
    if (!animation) {
        logWarning("skeleton %s has no animation \"%s\"", data_ ? data_->jsonFile().c_str() : "(none)",
                   name.c_str());
        return nullptr;
    }
    if (track < 0) track = 0;
    TrackEntry* last = getCurrent(track);
    // On an idle track the entry starts at once and delay has no effect.
    if (!last) return start(track, animation, loop);
    while (last->next_) last = last->next_.get();

    auto entry = std::make_unique<TrackEntry>();
    entry->animation_ = animation;
    entry->track_ = track;
    entry->loop_ = loop;
    entry->delay_ = delay;
    if (delay > 0.0f) {
        entry->startAt_ = delay;
    } else {
        const float duration = last->animation_->duration;
        // A looping entry still waiting in the queue counts as one pass. For a current 2 second
        // loop at track time 4.5, the end is (floor(2.25) + 1) * 2 = 6, and a delay of -0.5 then
        // gives a start at 5.5.
        float end = duration;
        // A looping entry already playing ends with the loop in progress.
        if (last->loop_ && duration > 0.0f && last == getCurrent(track))
            end = (std::floor(last->trackTime_ / duration) + 1.0f) * duration;
        entry->startAt_ = std::max(0.0f, end + delay);
    }
    TrackEntry* raw = entry.get();
    last->next_ = std::move(entry);
    return raw;
}

TrackEntry* AnimationState::getCurrent(int track) const {
    auto found = tracks_.find(track);
    return found == tracks_.end() ? nullptr : found->second.current.get();
}

void AnimationState::clearTrack(int track) {
    auto found = tracks_.find(track);
    if (found == tracks_.end() || !found->second.current) return;
    // Taking the entry out of the track first makes the track idle for the end listener, which may
    // start something new on it.
    std::unique_ptr<TrackEntry> old = std::move(found->second.current);
    found->second.previous = nullptr;  // the pose stays as it is
    TrackEntry* ended = old.get();
    retire(std::move(old));
    endEntry(ended);
}

void AnimationState::retire(std::unique_ptr<TrackEntry> entry) {
    // A state that is never updated (its node is off stage) keeps only the latest few.
    constexpr size_t kKeep = 16;
    // Drops the oldest entries down to 15 so that the push below makes 16. Skipped while busy_ is
    // raised, since a caller further up the stack may still be using one of them.
    if (busy_ == 0 && retired_.size() >= kKeep)
        retired_.erase(retired_.begin(), retired_.end() - (kKeep - 1));
    retired_.push_back(std::move(entry));
}

void AnimationState::clearTracks() {
    // Walks a copied list of indices, because end listeners can add tracks to the map. A track
    // first started by such a listener is therefore not cleared.
    for (int track : activeTracks()) clearTrack(track);
}

std::vector<int> AnimationState::activeTracks() const {
    std::vector<int> out;
    for (const auto& entry : tracks_)
        if (entry.second.current) out.push_back(entry.first);
    return out;
}

void AnimationState::endEntry(TrackEntry* entry) {
    if (!onEnd_) return;
    Busy busy(busy_);
    EntryListener listener = onEnd_;
    listener(entry);
}

// Fires keys in the range (from, to], so a key lying exactly on a check time fires once and not
// again on the next check. A from of -1 lets keys at time 0 through.
void AnimationState::fireEvents(TrackEntry* entry, float from, float to) {
    const auto& events = entry->animation_->events;
    if (events.empty() || !onEvent_) return;
    EventListener listener = onEvent_;
    for (const EventKey& key : events) {
        if (key.time > from && key.time <= to) {
            listener(entry, key.event);
            // The listener may have replaced or cleared this entry, and its remaining events must
            // then stay silent.
            if (getCurrent(entry->track_) != entry) return;
        }
    }
}

void AnimationState::update(float dt) {
    // A listener may call update itself; the outer call still uses its entry pointers, so only the
    // outermost one frees retired entries.
    if (busy_ == 0) retired_.clear();
    Busy busy(busy_);
    // A negative dt or time scale stops time instead of running it backwards.
    const float delta = std::max(0.0f, dt * timeScale_);
    for (int track : activeTracks()) {
        TrackEntry* entry = getCurrent(track);
        float step = delta;
        if (entry && entry->holdFirstUpdate_) {
            entry->holdFirstUpdate_ = false;
            // The pass below still runs with a zero step, so events at time 0 fire on this update.
            step = 0.0f;
        }
        // Runs once per entry that is current during this step, so several short queued entries
        // can play through in one update. After each callback the track is checked again, and the
        // loop stops if the listener changed it.
        while (entry) {
            const float duration = entry->animation_->duration;
            const float before = entry->trackTime_;
            entry->trackTime_ += step;
            const float after = entry->trackTime_;

            // Events between the last check and now, across one loop boundary at most.
            const float now = entry->animationTime();
            const bool wrapped = entry->loop_ && duration > 0.0f &&
                                 std::floor(after / duration) > std::floor(before / duration);
            // With a 2 second loop going from 1.9 to 2.1, the first call covers (1.9, 2] and the
            // second covers the start of the loop up to 0.1.
            if (wrapped) {
                fireEvents(entry, entry->lastEventTime_, duration);
                if (getCurrent(track) != entry) break;
                fireEvents(entry, -1.0f, now);
            } else {
                fireEvents(entry, entry->lastEventTime_, now);
            }
            if (getCurrent(track) != entry) break;
            entry->lastEventTime_ = now;

            // A looping entry of zero length has no boundary to cross, so it reports completion
            // once, like a non-looping one.
            const bool complete = entry->loop_ ? wrapped || (duration <= 0.0f && !entry->completed_)
                                               : !entry->completed_ && after >= duration;
            if (complete) {
                entry->completed_ = true;
                if (onComplete_) {
                    EntryListener listener = onComplete_;
                    listener(entry);
                    if (getCurrent(track) != entry) break;
                }
            }

            TrackEntry* next = entry->next_.get();
            if (!next || entry->trackTime_ < next->startAt_) break;
            // The next entry takes over with the time that ran past its start (a frame at most).
            const float carried = std::clamp(entry->trackTime_ - next->startAt_, 0.0f, step);
            Track& t = tracks_[track];
            std::unique_ptr<TrackEntry> old = std::move(t.current);
            // The queue is detached from the old entry before that entry is retired; otherwise the
            // following entries would be retired with it.
            t.current = std::move(old->next_);
            t.previous = old->animation_;
            TrackEntry* ended = old.get();
            retire(std::move(old));
            endEntry(ended);
            if (getCurrent(track) != next) break;
            if (onStart_) {
                EntryListener listener = onStart_;
                listener(next);
                if (getCurrent(track) != next) break;
            }
            entry = next;
            // With a step of 0.1, a track time of 1.05 and a start at 1, the next entry advances
            // by 0.05. The clamp matters when an entry is queued long after its start time has
            // passed: it gets one step at most, not the whole overrun.
            step = carried;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    // Put back what replaced entries posed first, so no track undoes a lower one's pose.
    for (auto& entry : tracks_) {
        Track& t = entry.second;
        if (t.previous) {
            resetAnimatedProperties(*t.previous, skeleton);
            t.previous = nullptr;
        }
    }
    // The map iterates in ascending track order, which is what lets higher tracks overwrite lower
    // ones.
    for (auto& entry : tracks_) {
        TrackEntry* current = entry.second.current.get();
        if (current) applyAnimation(*current->animation_, skeleton, current->animationTime());
    }
}

}  // namespace engine
