// The host operations the game calls (demoClass): each is one registry call with the class, name
// and type signature the host looks it up by.
#include "app/host_bridge.h"

namespace {

// JNI type descriptors: no parameter or one Java string, both returning void. They are part of the
// registry key, so a host method registered under another signature is not found.
constexpr const char* kVoidSignature = "()V";
constexpr const char* kTextSignature = "(Ljava/lang/String;)V";

}  // namespace

// --- outgoing operations ---------------------------------------------------------------------------

void demoClass::getInstance() {
    HostRegistry::instance().call(HostRole::HostActivity, "getInstance", kVoidSignature);
}

void demoClass::My_LanguageCodeIs(int languageId) {
    // The registry passes arguments as texts, so the id travels in decimal: 3 arrives as "3".
    HostRegistry::instance().call(HostRole::HostActivity, "call_multilang", kTextSignature,
                                  {std::to_string(languageId)});
}

void demoClass::ZEPPromotion_ShowMoreButton() {
    HostRegistry::instance().call(HostRole::HostActivity, "showMore", kVoidSignature);
}

void demoClass::ZEPPromotion_HideMoreButton() {
    HostRegistry::instance().call(HostRole::HostActivity, "hideMore", kVoidSignature);
}

void demoClass::ZEPPromotion_ShowHomeScreenPopup(bool show) {
    // The flag picks the method name and is not sent as an argument, so a host has to register
    // both names to follow both states.
    HostRegistry::instance().call(HostRole::HostActivity, show ? "mainScreenTrue" : "mainScreenFalse",
                                  kVoidSignature);
}

void hidePromotions() {
    demoClass::ZEPPromotion_ShowHomeScreenPopup(false);
    demoClass::ZEPPromotion_HideMoreButton();
}

void demoClass::Open_Share_Sheet() {
    // Looked up on the Bridge class path; the same name registered on the activity's path would
    // not match.
    HostRegistry::instance().call(HostRole::Bridge, "SaveImageAndroidJNI", kTextSignature,
                                  {"Image_Save.png"});
}

void demoClass::Show_Banner() {
    HostRegistry::instance().call(HostRole::HostActivity, "adshow", kVoidSignature);
}

void demoClass::Hide_Small_Ad() {
    // Goes to AdsActivity, whereas Show_Banner's "adshow" is looked up on HostActivity.
    HostRegistry::instance().call(HostRole::AdsActivity, "hideRectAd", kVoidSignature);
}

void demoClass::ShowFullScreenAd() {
    HostRegistry::instance().call(HostRole::AdsActivity, "showInterstitialAd", kVoidSignature);
}
