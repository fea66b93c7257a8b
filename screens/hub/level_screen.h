#pragma once
// The hub: the inside of the supermarket, about four and a half screens wide, scrolled sideways
// with a finger. Tapping a station starts its activity one second later, on top of the hub.
//
// Sections (level_screen.cpp): creation and the display list · scrolling and station taps ·
// navigation and the back key. (level_screen_customers.cpp): customers and doors · return from
// an activity · Lumi's and the yellow character's idle animations. (hub_stations.cpp): the
// station table.
//
// Coordinates: the hub layer is squeezed to 0.85 about the window centre; `content_layer` holds
// the whole shop floor and scrolls between x = -3600 and 0. Station and door hits are tested in
// `content_layer` coordinates, the home button in hub-layer coordinates.
//
// Locks: `touch_lock` running an action ignores every hub touch; `door_lock` running an action
// ignores door taps; the engine's global input switch is off for a moment after each tap that
// starts something.
//
// The play-time rest: when the time a grown-up chose is up, the hub's next frame on show puts the
// rest picture (rest_picture.h) over the floor; no station opens until a grown-up lifts it.
//
// The customers: three, numbered 1 to 3 (their number is `Which_char`). Each is outside, walking
// in, waiting at one of five spots, away in an activity, or back outside. A door tap lets one in;
// finishing a customer's activity sends them back outside and frees their spot.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class SkeletonAnimation;
struct Touch;
enum class KeyCode;
}  // namespace engine

namespace activity {
struct Entry;
}  // namespace activity

class HintAnimation;
class ParticleSetup;

class Level_Screen : public engine::Layer {
public:
    static constexpr float kMinScrollX = -3600.0f;
    static constexpr float kMaxScrollX = 0.0f;
    static constexpr float kTapSlop = 3.0f;
    static constexpr float kLayerSqueeze = 0.85f;
    static constexpr int kSpotCount = 5;
    static constexpr int kCustomerCount = 3;
    static constexpr engine::Vec2 kOutsideSpot{-350.0f, 169.0f};
    static constexpr engine::Vec2 kOffstageSpot{-450.0f, 169.0f};
    static constexpr engine::Vec2 kInsideDoor{450.0f, 169.0f};

    // A scene holding a new, initialised hub (empty if the layer could not be built).
    static std::unique_ptr<engine::Scene> createScene();
    // What the shop floor shows over its life (its decode-ahead list).
    static const std::vector<std::string>& picturesShown();
    static std::unique_ptr<Level_Screen> create();
    ~Level_Screen() override;
    virtual bool init();
    void create_bg();

    // Pushes the activity chosen by `which_level`; nothing for an activity that does not exist.
    void navigate(float dt);
    void Touch_Enable(float dt);
    void Show_More(float dt);
    void ShowFullAd(float dt);
    void EnabledKeyBack(float dt);
    void Start_Vocal(float dt);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyReleased(engine::KeyCode key);
    void update(float dt) override;

    // Customers and doors.
    void create_couster();
    void door_open_close();
    void rand_pos(float dt);
    void randomAnimation();
    void lumiIdleAnimation(float dt);
    // Puts up the rest picture once the play time a grown-up chose is up (app/grown_ups.h).
    void checkRest();

    // For tests and tools.
    engine::Layer* contentLayer() const { return content_layer_; }
    engine::Sprite* homeButton() const { return home_button_; }
    engine::Sprite* touchLock() const { return touch_lock_; }
    engine::Sprite* doorLock() const { return door_lock_; }
    engine::Sprite* leftDoor() const { return left_door_; }
    engine::Sprite* rightDoor() const { return right_door_; }
    engine::Sprite* puddle() const { return puddle_; }
    engine::SkeletonAnimation* heroine() const { return heroine_; }
    engine::SkeletonAnimation* yellowCharacter() const { return yellow_character_; }
    engine::SkeletonAnimation* customer(int number) const {
        return (number >= 1 && number <= kCustomerCount) ? customers_[number - 1] : nullptr;
    }
    HintAnimation* hintLayer() const { return hint_layer_; }
    ParticleSetup* particleLayer() const { return particle_layer_; }
    bool scrollEnabled() const { return scroll_enabled_; }
    bool stationBusy(int spot) const { return validSpot(spot) && station_busy_[spot - 1]; }
    int stationCustomer(int spot) const { return validSpot(spot) ? station_customer_[spot - 1] : 0; }
    int chosenSpot() const { return chosen_spot_; }
    int currentCustomer() const { return current_customer_; }
    int customersInside() const { return customers_inside_; }
    bool welcomeSpoken() const { return welcome_spoken_; }
    bool customerOutside(int number) const {
        return number >= 1 && number <= kCustomerCount && customer_outside_[number - 1];
    }

    // Customer `number` waiting at `spot`, as at the end of a door entry (tests and tools: the
    // doors choose spots at random). A customer already waiting at another spot moves there, which
    // frees the old one. Logged and ignored when the spot is taken, or the customer is neither
    // outside nor waiting at a spot.
    void seatCustomer(int number, int spot);

    // Where a customer at `spot` stands, and the floor position that shows them.
    static engine::Vec2 spotWalkTarget(int spot);
    static float spotContentX(int spot);

    // One station of the shop floor: the activity it opens (its entry in the activity table, which
    // holds its which_level), the pictures a tap may land on, the waiting spot that must have a
    // customer (0: none needed; the customer there becomes Which_char), where the burst goes, when
    // input comes back, and what else the station does when tapped.
    struct Station {
        const activity::Entry* activity = nullptr;
        std::vector<const engine::Node*> pictures;
        int spot = 0;
        const engine::Node* burstAt = nullptr;
        engine::Vec2 burstOffset;
        float inputBackAfter = 1.0f;
        std::function<void(Level_Screen&)> react;
    };
    // The stations in the order a tap tests them.
    const std::vector<Station>& stations() const { return stations_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Level_Screen() = default;

private:
    static bool validSpot(int spot) { return spot >= 1 && spot <= kSpotCount; }
    void buildStationTable();
    void onHomeButton();
    void onDoorTap();
    bool tryStation(engine::Vec2 point);
    void startStation(const activity::Entry& activity, engine::Vec2 burstAt, float inputOffFor, int spot);
    void switchInputOffFor(float seconds);
    int pickEnteringCustomer() const;
    void onCustomerArrived();
    void handleReturn();
    void replaceWithTitle(engine::Color3B colour);

    engine::Layer* content_layer_ = nullptr;
    engine::Sprite* home_button_ = nullptr;
    engine::Sprite* touch_lock_ = nullptr;
    engine::Sprite* door_lock_ = nullptr;
    bool scroll_enabled_ = false;
    engine::Vec2 touch_start_;
    engine::Vec2 touch_down_hub_;
    float touch_travel_ = 0.0f;  // farthest the finger went from where it came down (hub points)
    float last_touch_x_ = 0.0f;
    std::array<bool, kSpotCount> station_busy_{};
    std::array<int, kSpotCount> station_customer_{};
    int chosen_spot_ = 0;
    // The pictures of the activity a station tap is about to open (decoding ahead).
    std::vector<std::string> activity_pictures_;        // decoded before the activity opens
    std::vector<std::string> activity_pictures_later_;  // once it shows
    HintAnimation* hint_layer_ = nullptr;
    ParticleSetup* particle_layer_ = nullptr;

    engine::SkeletonAnimation* heroine_ = nullptr;
    engine::SkeletonAnimation* yellow_character_ = nullptr;
    std::array<engine::SkeletonAnimation*, kCustomerCount> customers_{};
    std::array<bool, kCustomerCount> customer_outside_{true, true, true};
    int current_customer_ = 1;
    int customers_inside_ = 0;
    bool welcome_spoken_ = false;
    std::vector<std::string> yellow_moods_{"Idle", "Idle2", "Idle2", "Happy"};
    engine::Sprite* left_door_ = nullptr;
    engine::Sprite* right_door_ = nullptr;

    // Stations (all in `content_layer`).
    engine::Sprite* counter_ = nullptr;
    engine::Sprite* puddle_ = nullptr;
    engine::Sprite* coffee_machine_ = nullptr;
    engine::Sprite* steps_ = nullptr;
    engine::Sprite* chocolate_table_ = nullptr;
    engine::Sprite* weighing_machine_ = nullptr;
    engine::Sprite* fruit_table_ = nullptr;
    std::array<engine::Sprite*, 3> baskets_{};
    engine::Sprite* storeroom_back_ = nullptr;
    engine::Sprite* storeroom_shutter_ = nullptr;
    std::vector<Station> stations_;
};
