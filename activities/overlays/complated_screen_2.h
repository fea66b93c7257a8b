#pragma once
// The completion overlay of the produce activities: the customer with a full bag, a trolley of
// goods and the weighing machine slide in. Its settings button answers at once.

#include <memory>

#include "activities/overlays/completion_overlay.h"
#include "toolkit/two_step_create.h"

namespace engine {
class SkeletonAnimation;
}  // namespace engine

class complated_screen_2 : public CompletionOverlay {
public:
    // nullptr when init fails.
    static std::unique_ptr<complated_screen_2> create();
    // What it shows, the shared overlay's pictures included, for the decode-ahead lists.
    static std::vector<std::string> picturesShown();
    virtual bool init();

    engine::SkeletonAnimation* customer() const { return customer_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    complated_screen_2() = default;

private:
    engine::SkeletonAnimation* customer_ = nullptr;
};
