#pragma once
// The analytics facade. Every screen hands it its name ("Lumisupermarket : BuyingView") when it
// is built and the launch hands it the tracker id; this build reports nothing anywhere, so both
// calls deliberately do nothing.

#include <string>

class Analytics {
public:
    static constexpr const char* kTrackerId = "UA-LUMI-0000-1";
    static void startTracker(const std::string& trackerId) {}
    static void setScreenName(const std::string& screenName) {}
};
