// Two stations that stand close together on the shop floor: the yellow character waits on the
// floor just behind the chocolate table. A tap anywhere on either picture, its edge nearest the
// other included, starts that picture's own activity, in the game as launched (title, Play, the
// hub) with a customer waiting at the table.

#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "support/game_driver.h"

namespace {

using lumi::testing::GameDriver;

constexpr int kChocolateSpot = 3;

// Where a point of a node's box shows on screen: fx, fy are fractions of the box (0.5: middle).
engine::Vec2 onScreen(const engine::Node* node, float fx, float fy) {
    const engine::Rect box = node->boundingBox();
    return node->parent()->convertToWorldSpace(
        {box.minX() + fx * box.size.width, box.minY() + fy * box.size.height});
}

TEST(HubNeighbours, ATapOnEitherPictureChoosesThatPicturesStation) {
    struct Case {
        const char* what;
        const char* node;
        float fx, fy;  // the tapped point, as fractions of the picture's box
        int whichLevel;
    };
    const Case cases[] = {
        {"the middle of the chocolate table", "chocolate_table", 0.5f, 0.5f, 6},
        {"the table top, nearest the yellow character", "chocolate_table", 0.5f, 0.9f, 6},
        {"the middle of the yellow character", "yellow_character", 0.5f, 0.5f, 2},
        {"the yellow character's feet, nearest the table", "yellow_character", 0.5f, 0.05f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver game;
        Level_Screen* hub = game.enterHub();
        ASSERT_NE(hub, nullptr);
        game.seatCustomer(2, kChocolateSpot);
        ASSERT_TRUE(hub->stationBusy(kChocolateSpot));
        hub->contentLayer()->stopAllActions();
        hub->contentLayer()->setPositionX(Level_Screen::spotContentX(kChocolateSpot));
        const engine::Node* station = hub->contentLayer()->getChildByName(c.node);
        ASSERT_NE(station, nullptr);

        const size_t tapsBefore = game.soundEvents("play_effect", "Tap Button.mp3").size();
        which_level = 0;
        game.tap(onScreen(station, c.fx, c.fy));
        EXPECT_EQ(which_level, c.whichLevel);
        if (c.whichLevel == 6) {
            EXPECT_EQ(Which_char, 2);
            EXPECT_EQ(hub->chosenSpot(), kChocolateSpot);
        }
        EXPECT_EQ(game.soundEvents("play_effect", "Tap Button.mp3").size(), tapsBefore + 1);
    }
}

// The two boxes stay apart in every mood of the character: standing, looking up, cheering (a jump
// with the lid up) or sad; and nothing of it reaches below its feet.
TEST(HubNeighbours, TheYellowCharacterStandsClearOfTheChocolateTableInEveryMood) {
    GameDriver game;
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);
    engine::SkeletonAnimation* yellow = hub->yellowCharacter();
    const engine::Node* table = hub->contentLayer()->getChildByName("chocolate_table");
    ASSERT_NE(table, nullptr);
    for (const char* mood : {"Idle", "Idle2", "Happy", "Sad"}) {
        yellow->setAnimation(1, mood, false);
        for (int frame = 0; frame < 120; frame += 5) {
            game.frames(5);
            const engine::Rect character = yellow->boundingBox();
            EXPECT_GE(character.minY(), table->boundingBox().maxY()) << mood << " at frame " << frame;
            EXPECT_GE(character.minY(), yellow->positionY() - 0.5f)
                << mood << ": something hangs below the feet";
        }
    }
}

}  // namespace
