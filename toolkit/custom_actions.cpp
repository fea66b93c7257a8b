/*
 * Implements four interval actions that a sequence can mix with its own steps. Each factory
 * allocates an action, stores its parameters through an init call and hands over sole ownership.
 * The engine then calls startWithTarget, where the picture, sound and z-order actions do their
 * work, while the skeleton action only re-arms itself there and acts in its first update. Each
 * start calls the base class first, so the interval's own bookkeeping is in place. Clones are
 * rebuilt from the stored parameters alone, so no running state, such as a sound id, carries over.
 */
#include "toolkit/custom_actions.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_animation.h"

using namespace engine;

// --- ImageChange ---------------------------------------------------------------------------------

std::unique_ptr<ImageChange> ImageChange::create(const std::string& fileName, float duration) {
    // The constructor is protected, so std::make_unique could not reach it; the new has to stay
    // inside a member.
    std::unique_ptr<ImageChange> action(new ImageChange());
    if (!action->init(fileName, duration)) return nullptr;
    return action;
}

ImageChange::~ImageChange() = default;

bool ImageChange::init(const std::string& fileName, float duration) {
    fileName_ = fileName;
    duration_ = duration;
    return true;
}

bool ImageChange::init(const std::string& fileName) {
    fileName_ = fileName;
    return true;
}

void ImageChange::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A null target fails this cast too and takes the same warning path.
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        logWarning("ImageChange: target is not a sprite, \"%s\" not shown", fileName_.c_str());
        return;
    }
    // Asking the cache first keeps the old picture when the new one cannot be loaded (the cache
    // logs the file); setting a missing picture would blank the sprite instead.
    if (!TextureCache::instance().get(fileName_)) return;
    // With no duration the picture changes at once, before whatever follows in the sequence; a
    // separate action would only start on the next frame.
    if (duration_ <= 0.0) {
        sprite->setTexture(fileName_);
        return;
    }
    // The swap is the second step of a sequence run by the sprite itself. With a duration of 0.5,
    // the delay takes 0.5 s and the one-picture animation follows it, so this helper can still be
    // running when the ImageChange has ended.
    sprite->runAction(Sequence::create(DelayTime::create(static_cast<float>(duration_)),
                                       makeFrameAnimation({fileName_}, 0.1f, false)));
}

void ImageChange::stop() { ActionInterval::stop(); }

FiniteActionPtr ImageChange::clone() const {
    return ImageChange::create(fileName_, static_cast<float>(duration_));
}

// --- SetAnimation --------------------------------------------------------------------------------

std::unique_ptr<SetAnimation> SetAnimation::create(SkeletonAnimation* skeleton,
                                                   const std::string& animationName, bool loop) {
    std::unique_ptr<SetAnimation> action(new SetAnimation());
    action->initWithAniamtion(skeleton, animationName, loop);
    return action;
}

SetAnimation::~SetAnimation() = default;

void SetAnimation::initWithAniamtion(SkeletonAnimation* skeleton, const std::string& animationName,
                                     bool loop) {
    skeleton_ = skeleton;
    animationName_ = animationName;
    loop_ = loop;
}

void SetAnimation::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = false;
}

void SetAnimation::update(double t) {
    if (applied_) return;
    // Set before the checks, so a missing skeleton or animation is logged once per start and not
    // on every update.
    applied_ = true;
    if (!skeleton_) {
        logWarning("SetAnimation: no skeleton for \"%s\"", animationName_.c_str());
        return;
    }
    if (!skeleton_->hasAnimation(animationName_)) {
        logWarning("SetAnimation: skeleton has no animation \"%s\"", animationName_.c_str());
        return;
    }
    skeleton_->setAnimation(0, animationName_, loop_);
}

// The copy points at the same skeleton, so that skeleton must outlive the clone as well.
FiniteActionPtr SetAnimation::clone() const { return SetAnimation::create(skeleton_, animationName_, loop_); }

// --- SoundAction ---------------------------------------------------------------------------------

std::unique_ptr<SoundAction> SoundAction::create(const std::string& fileName, float duration, int loop) {
    std::unique_ptr<SoundAction> action(new SoundAction());
    if (!action->init(fileName, duration, loop)) return nullptr;
    return action;
}

// Destruction is the "discarded" path: the sound is deliberately left to play out.
SoundAction::~SoundAction() = default;

bool SoundAction::init(const std::string& fileName, float duration, int loop) {
    fileName_ = fileName;
    duration_ = duration;
    loop_ = loop;
    return true;
}

void SoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Any non-zero loop value repeats without limit: 3 does not mean three plays. A restart
    // without a stop overwrites id_, and the earlier sound can then no longer be stopped from
    // here.
    id_ = AudioEngine::instance().playEffect(fileName_, loop_ != 0, 1.0f, 0.0f, 1.0f);
    sounding_ = true;
}

void SoundAction::stop() {
    ActionInterval::stop();
    // Only the sound of this start, and only once: a second stop must not hit a later sound.
    if (sounding_) {
        sounding_ = false;
        AudioEngine::instance().stopEffect(id_);
    }
}

FiniteActionPtr SoundAction::clone() const {
    return SoundAction::create(fileName_, static_cast<float>(duration_), loop_);
}

// A sound has no backward form here, so the reverse is a plain copy that plays forwards for the
// same duration.
std::unique_ptr<SoundAction> SoundAction::reverse() const {
    return SoundAction::create(fileName_, static_cast<float>(duration_), loop_);
}

// --- ZorderLocal ---------------------------------------------------------------------------------

std::unique_ptr<ZorderLocal> ZorderLocal::create(unsigned int zOrder) {
    std::unique_ptr<ZorderLocal> action(new ZorderLocal());
    if (!action->init(zOrder)) return nullptr;
    return action;
}

ZorderLocal::~ZorderLocal() = default;

bool ZorderLocal::init(unsigned int zOrder) {
    zOrder_ = zOrder;
    return true;
}

void ZorderLocal::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A negative order passed to create wraps to unsigned and comes back through this cast: -1 is
    // stored as 4294967295 with 32-bit ints and is applied as -1 again.
    if (target) target->setLocalZOrder(static_cast<int>(zOrder_));
}

FiniteActionPtr ZorderLocal::clone() const { return ZorderLocal::create(zOrder_); }
