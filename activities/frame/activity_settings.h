#pragma once
// What differs between activities in the shared frame, kept in one table so that every
// activity's particulars can be read side by side (activity_settings.cpp).

#include <string>
#include <vector>

#include "engine/core/geometry.h"

enum class TouchGate {
    Listener,    // the layer's own touch listener is switched
    Dispatcher,  // the engine's whole event dispatcher is switched
};

// How the idle cycler turns an animation name into a voice file name.
enum class VoicePattern {
    None,              // the customer never speaks
    PrefixName,        // "%s_%s.mp3" with char_name[Which_char]
    PrefixName1,       // "%s_%s.mp3" with char_name1[Which_char]
    StoryGirl,         // "Story_Girl_%s.mp3"
    NameOnly,          // "%s.mp3"
};

struct CustomerSettings {
    bool present = false;
    // Set for an activity whose character does not depend on Which_char (the storeroom's van).
    std::string skeletonJson;
    std::string skeletonAtlas;
    bool xScaleByBtnScaleY = false;  // the van's x scale is the global BtnScaleY
    engine::Vec2 position;
    float scale = 1.0f;
    int z = 1;
    std::string startAnimation;
    std::vector<std::string> idleList;
    std::vector<std::string> followUps;  // queued after every idle pick, in order
    VoicePattern voice = VoicePattern::None;
};

// The flag a listener-gated completion sets for the hub to read when it is shown again.
enum class CompletionFlag {
    LevelCompleted,  // IsLevelCompleted: the customer was served
    WaterClean,      // IsWaterClean: the puddle is gone (floor cleaning)
    None,            // the storeroom sets neither
};

struct ActivitySettings {
    std::string className;       // also the analytics screen name's tail
    TouchGate gate = TouchGate::Listener;
    std::string instruction;     // the spoken instruction played 1 s after creation
    float popupScaleX = 1.0f;    // x scale of the pause popup this activity opens
    CustomerSettings customer;
    CompletionFlag completion = CompletionFlag::LevelCompleted;
};

// The settings of the activity layer named `className` ("Trolly_view", "BuyingView", ...).
// Asserts on an unknown name: every activity is listed.
const ActivitySettings& activitySettings(const std::string& className);
