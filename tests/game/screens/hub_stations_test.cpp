// Stations that stand close together on the shop floor: the yellow character waits on the floor
// just behind the chocolate table. A tap on either picture starts that picture's own activity,
// in the game as launched (title, Play, the hub) with a customer waiting at the table.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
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

class HubStations : public ::testing::Test {
protected:
    // Launches into the hub and lets customers in, one at a time, until one waits at `spot`. The
    // spot a customer walks to is random: when the three customers have all come in elsewhere,
    // the next seed is tried (the same seed always gives the same shop).
    void openHubWithCustomerAt(int spot) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            game.reset();  // one driver at a time
            GameDriver::Options options;
            options.seed = seed;
            game = std::make_unique<GameDriver>(options);
            game->launch();
            game->wait(5.4);  // the splash, then the title ignores touches for its first 4 s
            engine::Node* play = game->findByName("play_button");
            ASSERT_NE(play, nullptr);
            game->tap(onScreen(play, 0.5f, 0.5f));
            game->wait(5.0);  // the round transition, then the hub settles
            hub = dynamic_cast<Level_Screen*>(game->findByClass("Level_Screen"));
            ASSERT_NE(hub, nullptr);
            for (int customer = 1; customer <= Level_Screen::kCustomerCount; ++customer) {
                letCustomerIn();
                if (hub->stationBusy(spot)) return;
            }
        }
        FAIL() << "no seed from 1 to 12 brought a customer to spot " << spot;
    }

    // Back to the entrance with the finger (the floor stops at x = 0), a tap on the door, and the
    // walk to a spot; the floor then follows the customer there.
    void letCustomerIn() {
        for (int i = 0; i < 6 && hub->contentLayer()->positionX() < Level_Screen::kMaxScrollX; ++i) {
            game->drag(300.0f, 650.0f, 1000.0f, 650.0f, 0.2);
            game->wait(0.2);
        }
        game->tap(onScreen(hub->leftDoor(), 0.5f, 0.5f));
        game->wait(4.5);  // the doors, the walk in, the walk to the spot; the hub listens again
    }

    size_t tapSounds() const { return game->soundEvents("play_effect", "Tap Button.mp3").size(); }

    std::unique_ptr<GameDriver> game;
    Level_Screen* hub = nullptr;
};

TEST_F(HubStations, EachOfTheTwoNeighboursAnswersATapOnItsOwnPicture) {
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
        openHubWithCustomerAt(kChocolateSpot);
        ASSERT_TRUE(hub && hub->stationBusy(kChocolateSpot));
        ASSERT_FLOAT_EQ(hub->contentLayer()->positionX(), Level_Screen::spotContentX(kChocolateSpot));
        const int customer = hub->stationCustomer(kChocolateSpot);
        engine::Node* station = hub->contentLayer()->getChildByName(c.node);
        ASSERT_NE(station, nullptr);

        const size_t tapsBefore = tapSounds();
        game->tap(onScreen(station, c.fx, c.fy));
        EXPECT_EQ(which_level, c.whichLevel);
        if (c.whichLevel == 6) {
            EXPECT_EQ(Which_char, customer);
            EXPECT_EQ(hub->chosenSpot(), kChocolateSpot);
        }
        EXPECT_EQ(tapSounds(), tapsBefore + 1);
    }
}

// The two pictures no longer share any of their boxes, in any of the character's moods: standing,
// looking up, cheering (a jump with the lid up) or sad.
TEST_F(HubStations, TheYellowCharacterStandsClearOfTheChocolateTableInEveryMood) {
    game = std::make_unique<GameDriver>();
    game->launch();
    game->wait(5.4);
    game->tap(onScreen(game->findByName("play_button"), 0.5f, 0.5f));
    game->wait(5.0);
    hub = dynamic_cast<Level_Screen*>(game->findByClass("Level_Screen"));
    ASSERT_NE(hub, nullptr);
    auto* yellow = hub->yellowCharacter();
    engine::Node* table = hub->contentLayer()->getChildByName("chocolate_table");
    ASSERT_NE(table, nullptr);
    for (const char* mood : {"Idle", "Idle2", "Happy", "Sad"}) {
        yellow->setAnimation(1, mood, false);
        for (int frame = 0; frame < 120; frame += 5) {
            game->frames(5);
            const engine::Rect character = yellow->boundingBox();
            const engine::Rect picture = table->boundingBox();
            EXPECT_GE(character.minY(), picture.maxY()) << mood << " at frame " << frame;
            EXPECT_GE(character.minY(), yellow->positionY() - 0.5f)
                << mood << ": something hangs below the feet";
        }
    }
}

}  // namespace
