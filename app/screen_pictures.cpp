#include "app/screen_pictures.h"

#include "engine/render/texture.h"

namespace screen_pictures {

const std::vector<std::string>& launch() {
    static const std::vector<std::string> pictures = {"Splash.png"};
    return pictures;
}

const std::vector<std::string>& title() {
    static const std::vector<std::string> pictures = {
        "MS_bg_1.png",      "MS_Cloud_4.png",       "particle_star.png", "MS_Cloud_1.png",
        "MS_bg_part_1.png", "MS_bg_part_2.png",     "MS_bg_part_3.png",  "MS_bg_2.png",
        "UI.png",           "MS_Play_Button.png",   "MS_Mic_On.png",     "MS_Mic_Off.png",
        "MS_Sound_On.png",  "MS_Sound_Off.png",     "MS_Title_Back.png", "MS_Title_1.png",
        "MS_Title_2.png",   "MS_Title_3.png",       "MS_Title_4.png",    "MS_Title_5.png",
        "MS_Title_6.png",   "MS_ballon_1.png",      "MS_ballon_2.png",   "MS_ballon_3.png",
        "MS_ballon_4.png",  "Grown_Ups_Button.png",
    };
    return pictures;
}

const std::vector<std::string>& roundTransition() {
    static const std::vector<std::string> pictures = {"TransitionRoundFade.png"};
    return pictures;
}

const std::vector<std::string>& hub() {
    static const std::vector<std::string> pictures = {
        "Leval_screen_background_2.png",
        "LS_Rightbg.png",
        "LumiSM.png",
        "Yellow.png",
        "Boy_Side.png",
        "Boy_2_Side.png",
        "Girl_Side.png",
        "Setting_Home.png",
        "Indication_Hand.png",
        "Common_hint_Arrow.png",
        "Leval_screensale.png",
        "Leval_screenentry.png",
        "LS_Trolly_main_1.png",
        "LS_table_counter_shadow.png",
        "LS_table_counter_1.png",
        "LS_shop-1.png",
        "Leval_water.png",
        "LS_sale-bord.png",
        "LS_part.png",
        "LS_Shop_main_1.png",
        "LS_Shop_main_2.png",
        "LS_stand_main_1.png",
        "LS_stand_main_2.png",
        "LS_lemon-table.png",
        "LS_coffee-machine.png",
        "LS_steps.png",
        "LS_Next_button.png",
        "LS_Next.png",
        "LS_chocolate-table.png",
        "LS_waite_machine.png",
        "LS_friut-table.png",
        "LS_basket.png",
        "LS_godown_back.png",
        "LS_godown_sutter.png",
        "LS_godown_carpet.png",
        "LS_godown_bord.png",
        "LS_left_side_door_bg.png",
        "LS_left_side_door_main.png",
        "LS_right_side_door_main.png",
        "LS_left_side_door_fame_border.png",
        "LS_left_side_door_get_border.png",
        "Leval_screencamera.png",
    };
    return pictures;
}

const std::vector<std::string>& activityShared() {
    // Every activity has the settings button and its pause popup, and ends on a completion overlay.
    static const std::vector<std::string> pictures = {
        "Setting_Menu.png",       "Complete_PopupBg.png",  "Exit_Popup.png",
        "Exit_PopupBtn.png",      "Exit_Tick.png",         "Exit_Cross.png",
        "Story_view_back-bg.png", "Transrant_Image_2.png", "particle_flake.png",
    };
    return pictures;
}

void preload(const std::vector<std::string>& pictures) { engine::TextureCache::instance().preload(pictures); }

}  // namespace screen_pictures
