// The whole way from launch to the hub, through the game's own launch handler, with a picture of
// the title and of the hub (kept in the temporary folder for a look).

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/sprite.h"
#include "engine/storage/file_utils.h"
#include "screens/hub/level_screen.h"
#include "screens/title/main_screen.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

namespace {

// The pictures go to LUMI_SHOTS_DIR when it is set (to look at them), else to a folder of this
// test that goes with it.
std::filesystem::path shotsFolder(const lumi::testing::TempFolder& fallback) {
    const char* keep = std::getenv("LUMI_SHOTS_DIR");
    if (!keep || !*keep) return fallback.path;
    std::filesystem::create_directories(keep);
    return keep;
}

engine::Vec2 onScreen(const engine::Node* node) {
    engine::Rect box = node->boundingBox();
    return node->parent()->convertToWorldSpace({box.midX(), box.midY()});
}

TEST(ScreensPlaythrough, FromTheSplashThroughTheTitleIntoTheShop) {
    lumi::testing::GameDriver game;
    game.launch();
    game.wait(1.1);
    auto* title = dynamic_cast<Main_Screen*>(game.findByClass("Main_Screen"));
    ASSERT_NE(title, nullptr);
    game.wait(4.5);
    lumi::testing::TempFolder folder;
    const std::filesystem::path dir = shotsFolder(folder);
    EXPECT_TRUE(game.screenshot((dir / "title.png").string()));

    // Sharing: the invisible share button answers a touch exactly on its place; a second later the
    // title (without its buttons) is saved and handed to the host's share sheet.
    game.tap(title->convertToWorldSpace(title->shareButton()->position()));
    game.wait(1.1);
    const nlohmann::json shared = game.dump();
    ASSERT_EQ(shared["platform"]["saved_pictures"].size(), 1u);
    EXPECT_NE(shared["platform"]["saved_pictures"][0].get<std::string>().find("Image_Save.png"),
              std::string::npos);
    EXPECT_TRUE(title->playButton()->isVisible());
    std::error_code ignored;
    std::filesystem::copy_file(engine::FileUtils::instance().writablePath() + "/Image_Save.png",
                               dir / "shared.png", std::filesystem::copy_options::overwrite_existing,
                               ignored);
    game.wait(1.0);  // input comes back 2 s after the share tap

    game.tap(onScreen(title->playButton()));
    game.wait(1.5);
    auto* hub = dynamic_cast<Level_Screen*>(game.findByClass("Level_Screen"));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(game.findByClass("Main_Screen"), nullptr);
    game.wait(1.0);
    EXPECT_TRUE(game.screenshot((dir / "hub.png").string()));

    // The first customer comes in and the floor follows them to their spot.
    game.tap(onScreen(hub->leftDoor()));
    game.wait(4.5);
    EXPECT_TRUE(game.screenshot((dir / "hub_customer.png").string()));
    EXPECT_TRUE(game.missingAssets().empty());

    const nlohmann::json dump = game.dump();
    EXPECT_FALSE(lumi::testing::GameDriver::dumpNodeByName(dump, "content_layer").is_null());
    EXPECT_FALSE(lumi::testing::GameDriver::dumpNodeByClass(dump, "Level_Screen").is_null());
}

}  // namespace
