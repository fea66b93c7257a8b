#pragma once
// Four small actions that let a scripted sequence change a picture, switch a skeleton's animation,
// play a sound for a bounded time and move a node in the drawing order at an exact point of the
// sequence, without a call-back for each. All are interval actions: they stand anywhere in a
// sequence or spawn and the engine starts, steps and stops them like any other.
//
//   ImageChange  (file, duration)   the target sprite shows `file` once `duration` has run
//   SetAnimation (skeleton, name, loop)  duration 0: sets `name` on track 0 of `skeleton`
//   SoundAction  (file, duration, loop)  plays `file`; finishing on its own stops the sound
//   ZorderLocal  (z)                duration 0: sets the target's local z order
//
// Each `create` returns a fresh action owned by the caller (then by the sequence it goes into).

#include <memory>
#include <string>

#include "engine/actions/actions.h"

namespace engine {
class SkeletonAnimation;
}  // namespace engine

// Changes the target sprite's picture when it has run for its whole duration, i.e. when the
// enclosing sequence moves past it; the new picture stays. The change runs as a separate delayed
// action on the target, so stopping the ImageChange early does not cancel it (stopping the
// target's actions does). A missing picture leaves the old one; a target that is not a sprite is
// left alone.
class ImageChange : public engine::ActionInterval {
public:
    static std::unique_ptr<ImageChange> create(const std::string& fileName, float duration);
    ~ImageChange() override;

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(double t) override {}

    virtual const std::string& getFileName() const { return fileName_; }
    virtual bool init(const std::string& fileName, float duration);
    // Sets the picture only; the duration stays as it is (0 for a fresh action).
    virtual bool init(const std::string& fileName);
    engine::FiniteActionPtr clone() const override;

protected:
    ImageChange() : engine::ActionInterval(0.0) {}

private:
    std::string fileName_;
};

// Sets an animation on track 0 of a skeleton at its point of the sequence. The node that runs the
// action only supplies the timing. The skeleton is not owned: it must live at least as long as the
// sequence runs (screens keep both in the same scene). An animation the skeleton does not have
// changes nothing.
class SetAnimation : public engine::ActionInterval {
public:
    static std::unique_ptr<SetAnimation> create(engine::SkeletonAnimation* skeleton,
                                                const std::string& animationName, bool loop);
    ~SetAnimation() override;

    void startWithTarget(engine::Node* target) override;
    void update(double t) override;

    void initWithAniamtion(engine::SkeletonAnimation* skeleton, const std::string& animationName, bool loop);
    engine::FiniteActionPtr clone() const override;

    engine::SkeletonAnimation* skeleton() const { return skeleton_; }
    const std::string& animationName() const { return animationName_; }
    bool loop() const { return loop_; }

protected:
    SetAnimation() : engine::ActionInterval(0.0) {}

private:
    engine::SkeletonAnimation* skeleton_ = nullptr;
    std::string animationName_;
    bool loop_ = false;
    bool applied_ = false;  // once per start, however the composite drives the update
};

// Plays a sound effect for at most `duration` seconds: when the action finishes on its own (the
// sequence moves on, or ends) the sound is stopped, so a longer sound is cut and a looped one lasts
// exactly as long as the action. Discarding the action early (stopping the node's actions,
// removing the node) leaves the sound playing to its natural end. With effects switched off the
// sound plays at volume 0 and the action keeps its timing.
class SoundAction : public engine::ActionInterval {
public:
    static std::unique_ptr<SoundAction> create(const std::string& fileName, float duration, int loop);
    ~SoundAction() override;

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(double t) override {}

    virtual const std::string& getFileName() const { return fileName_; }
    // The effect id of the last start (0 before the first).
    virtual unsigned int getID() const { return id_; }
    // The loop flag (non-zero loops).
    virtual int getIDD() const { return loop_; }
    virtual bool init(const std::string& fileName, float duration, int loop);
    engine::FiniteActionPtr clone() const override;
    virtual std::unique_ptr<SoundAction> reverse() const;

protected:
    SoundAction() : engine::ActionInterval(0.0) {}

private:
    std::string fileName_;
    int loop_ = 0;
    unsigned int id_ = 0;
    bool sounding_ = false;  // started and not yet stopped by this action
};

// Sets the target's local z order when it starts (value applied as a signed z).
class ZorderLocal : public engine::ActionInterval {
public:
    static std::unique_ptr<ZorderLocal> create(unsigned int zOrder);
    ~ZorderLocal() override;

    void startWithTarget(engine::Node* target) override;
    void update(double t) override {}

    // The stored z order (the name is the game's own).
    virtual unsigned int getFileName() const { return zOrder_; }
    virtual bool init(unsigned int zOrder);
    engine::FiniteActionPtr clone() const override;

protected:
    ZorderLocal() : engine::ActionInterval(0.0) {}

private:
    unsigned int zOrder_ = 0;
};
