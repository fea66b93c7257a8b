#pragma once
// The completion overlay with Lumi: she rises into view against a glowing backdrop, cheers after
// one run of "Idle_Happy", and the settings button (quiet for the first 3 s while the backdrop
// fades in) leads back to the hub through the exit popup.

#include <memory>

#include "activities/overlays/completion_overlay.h"
#include "toolkit/two_step_create.h"

namespace engine {
class SkeletonAnimation;
}  // namespace engine

class complated_screen : public CompletionOverlay {
public:
    // nullptr when init fails.
    static std::unique_ptr<complated_screen> create();
    // What it shows, the shared overlay's pictures included, for the decode-ahead lists.
    static std::vector<std::string> picturesShown();
    virtual bool init();

    engine::SkeletonAnimation* heroine() const { return heroine_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    complated_screen() = default;
    void adjustPopup(ExitPopup* popup) override;

private:
    engine::SkeletonAnimation* heroine_ = nullptr;
};
