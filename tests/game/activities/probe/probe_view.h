#pragma once
// A probe activity that lives only in the tests: one folder, one line in a test's copy of the
// activity table, nothing else. It shows that an activity is its folder: the frame, the table
// look-ups and the pictures decoded ahead all come from what it declares here.

#include <memory>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"

class ProbeView : public ActivityFrame {
public:
    static constexpr int kWhichLevel = 42;

    static std::unique_ptr<engine::Scene> createScene();
    static const activity::Entry& tableEntry();
    static std::vector<std::string> picturesShown();

    void Create_PlayArea() override;

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    ProbeView() : ActivityFrame(tableEntry()) {}
};
