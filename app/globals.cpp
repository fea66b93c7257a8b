/*
 * Defines the two process-wide state objects and handles each as a whole: back to its starting
 * values, or out into a JSON object. Both jobs walk the same lists of member pointers, so a field
 * added to a structure but not to its list is neither reset nor dumped. The short global names in
 * the header are references into these objects; a reset writes into the existing fields, so those
 * references stay valid.
 */
#include "app/globals.h"

#include <nlohmann/json.hpp>

#include "app/grown_ups.h"

GameGlobals game_globals;
HostNotices host_notices;

namespace {

nlohmann::json layerJson(const ParticleSetup* layer) {
    return layer ? nlohmann::json("ParticleSetup") : nlohmann::json(nullptr);
}

// The one list of fields: each one's name in the dump and where it lives in its structure. Reset
// and dump walk it; the starting values are the structures' own defaults.
template <class Visit>
void forEachField(GameGlobals*, Visit&& visit) {
    visit("music", &GameGlobals::music);
    visit("effects", &GameGlobals::effects);
    visit("only_once_music", &GameGlobals::only_once_music);
    visit("LanguageID", &GameGlobals::LanguageID);
    visit("which_level", &GameGlobals::which_level);
    visit("Which_char", &GameGlobals::Which_char);
    visit("IsLevelCompleted", &GameGlobals::IsLevelCompleted);
    visit("IsWaterClean", &GameGlobals::IsWaterClean);
    visit("isIphone5", &GameGlobals::isIphone5);
    visit("I5_Width", &GameGlobals::I5_Width);
    visit("BtnScaleY", &GameGlobals::BtnScaleY);
    visit("char_name", &GameGlobals::char_name);
    visit("char_name1", &GameGlobals::char_name1);
    visit("level_screen", &GameGlobals::level_screen);
    visit("Trolly_party", &GameGlobals::Trolly_party);
    visit("Step_view_party", &GameGlobals::Step_view_party);
    visit("payment_parti", &GameGlobals::payment_parti);
}

template <class Visit>
void forEachField(HostNotices*, Visit&& visit) {
    visit("MoreAppPath", &HostNotices::MoreAppPath);
    visit("isMoreAppShowFromService", &HostNotices::isMoreAppShowFromService);
    visit("isshowFullAdAtLevelScreenFromService", &HostNotices::isshowFullAdAtLevelScreenFromService);
    visit("MoreAppImgPath", &HostNotices::MoreAppImgPath);
    visit("MoreAppImgUrl", &HostNotices::MoreAppImgUrl);
    visit("MoreAppBTNImgPath", &HostNotices::MoreAppBTNImgPath);
    visit("MoreAppBTNImgUrl", &HostNotices::MoreAppBTNImgUrl);
    visit("MoreAppExtras", &HostNotices::MoreAppExtras);
    visit("MoreInterstitialDisplayRate", &HostNotices::MoreInterstitialDisplayRate);
    visit("MoreInterstitialRefreshRate", &HostNotices::MoreInterstitialRefreshRate);
    visit("MoreBTNRefreshRate", &HostNotices::MoreBTNRefreshRate);
    visit("FullAdClosed", &HostNotices::FullAdClosed);
    visit("IsScaleWithAnimation", &HostNotices::IsScaleWithAnimation);
    visit("ScalePixels", &HostNotices::ScalePixels);
}

// For handles this plain function wins overload resolution over the template below, so a reset
// empties the handle instead of assigning one from the fresh state.
void assignInitial(ParticleLayerHandle& field, const ParticleLayerHandle&) { field = nullptr; }
template <class T>
void assignInitial(T& field, const T& initial) {
    field = initial;
}

nlohmann::json fieldJson(const ParticleLayerHandle& handle) { return layerJson(handle.get()); }
template <class T>
nlohmann::json fieldJson(const T& value) {
    return nlohmann::json(value);
}

template <class State>
void resetAll(State& state) {
    // Built once on first use and never changed, so it keeps the default member values. Each
    // pointer to member then picks the same field from both objects: `effects` at 0 goes back to
    // 1.
    static const State fresh;
    forEachField(&state, [&](const char*, auto member) { assignInitial(state.*member, fresh.*member); });
}

template <class State>
void describeAll(const State& state, nlohmann::json& out) {
    // The null pointer only selects the field list by its type and is never dereferenced; the
    // values come from `state`.
    forEachField(static_cast<State*>(nullptr),
                 [&](const char* name, auto member) { out[name] = fieldJson(state.*member); });
}

}  // namespace

void resetGlobals() {
    resetGameGlobals();
    resetHostNotices();
}

// Resetting both together keeps them in step: `music` and `effects` return to 1, and the run's
// choices return to both on.
void resetGameGlobals() {
    resetAll(game_globals);
    grown_ups::resetRun();
}

void resetHostNotices() { resetAll(host_notices); }

// Both structures write into one flat object, so their field names must differ or the later value
// would replace the earlier.
void describeGlobals(nlohmann::json& out) {
    describeAll(game_globals, out);
    describeAll(host_notices, out);
}
