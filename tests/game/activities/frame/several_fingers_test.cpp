// Several fingers on every activity of the table: a finger whose lift is lost under the pause popup
// must leave nothing waiting for it. After each sequence the child can still leave (the settings
// button shows and opens the popup) and still play (a piece can be taken).

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "activities/activity_table.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/sprite.h"
#include "support/game_driver.h"

namespace {

using engine::Node;
using engine::Vec2;
using lumi::testing::GameDriver;

constexpr int kPopupTag = 555;

bool inside(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

// Pictures a finger could take: visible, piece-sized, on screen, not the frame's own furniture.
std::vector<Node*> candidatePieces(GameDriver& game, Node* layer) {
    const Node* hints = layer->getChildByName("hint_layer");
    const Node* settings = layer->getChildByName("settings_button");
    const Node* background = layer->getChildByName("background");
    std::vector<Node*> out;
    for (Node* n : game.findNodes([](const Node& n) { return dynamic_cast<const engine::Sprite*>(&n); })) {
        if (!inside(n, layer) || n == settings || n == background || (hints && inside(n, hints))) continue;
        bool shown = true;
        for (const Node* p = n; p && p != layer; p = p->parent()) shown = shown && p->isVisible();
        if (!shown || n->opacity() == 0) continue;
        const engine::Size size = n->contentSize();
        if (size.width * n->scaleX() > 400 || size.height * n->scaleY() > 400) continue;
        const Vec2 at = GameDriver::screenCentre(n);
        if (at.x < 20 || at.x > 1004 || at.y < 20 || at.y > 748) continue;
        out.push_back(n);
    }
    return out;
}

// Puts `finger` down on the first picture that follows it when it moves, and leaves it down
// there. The picture, or nullptr (the finger is then up again).
Node* takePiece(GameDriver& game, Node* layer, int finger) {
    for (Node* piece : candidatePieces(game, layer)) {
        const Vec2 start = GameDriver::screenCentre(piece);
        game.down(finger, start);
        Vec2 early;
        for (int i = 1; i <= 10; ++i) {
            game.frames(1);
            game.move(finger, {start.x + 6.0f * i, start.y + 6.0f * i});
            if (i == 2) early = GameDriver::screenCentre(piece);
        }
        game.frames(4);
        // Followed: between the second and the last move it went the finger's way (48 points each
        // way; a piece on a physics joint lags a little, an animation of its own would not).
        const Vec2 went = GameDriver::screenCentre(piece) - early;
        const Vec2 end{start.x + 60, start.y + 60};
        if (went.x > 20 && went.y > 20) return piece;
        game.up(finger, end);
        game.wait(1.5);  // whatever that touch started (a piece going home) is over
    }
    return nullptr;
}

Node* settingsButton(Node* layer) { return layer->getChildByName("settings_button"); }

// The popup's No tapped by `finger`, and the popup gone 0.4 s later.
void answerNo(GameDriver& game, int finger) {
    Node* no = game.findByName("no_button");
    ASSERT_NE(no, nullptr);
    game.tap(finger, GameDriver::screenCentre(no));
    game.wait(0.5);
    ASSERT_EQ(game.findByTag(kPopupTag), nullptr) << "No did not close the popup";
}

// What the child must still be able to do: no finger is followed any more, the settings button
// shows and opens the popup for a new finger, and (when the activity had a piece to take) a new
// finger takes one.
void expectStillPlayable(GameDriver& game, Node* layer, bool hadPiece, int nextFinger) {
    game.wait(3.0);  // any lock a let-go piece started is over
    for (const engine::EventDispatcher::FingerDown& f :
         engine::Director::instance().eventDispatcher().fingersDown())
        EXPECT_FALSE(f.held) << "finger " << f.id << " is still followed";
    Node* settings = settingsButton(layer);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible()) << "the settings button stays hidden";
    game.tap(nextFinger, GameDriver::screenCentre(settings));
    game.wait(0.5);
    ASSERT_NE(game.findByTag(kPopupTag), nullptr) << "the settings button does not answer";
    ASSERT_NO_FATAL_FAILURE(answerNo(game, nextFinger + 1));
    if (!hadPiece) return;
    game.wait(1.0);
    EXPECT_NE(takePiece(game, layer, nextFinger + 2), nullptr) << "no piece can be taken any more";
}

class EveryActivity : public ::testing::TestWithParam<const char*> {
protected:
    Node* open(GameDriver& game) {
        Node* layer = game.openActivity(std::string(GetParam()), 1);
        if (layer) game.wait(4.5);  // past every opening lock and voice
        return layer;
    }
};

// One finger holds a piece, a second opens the popup, the first lifts under it, a third taps No.
TEST_P(EveryActivity, APieceHeldWhileThePopupOpensIsLetGo) {
    GameDriver game;
    Node* layer = open(game);
    ASSERT_NE(layer, nullptr);
    Node* piece = takePiece(game, layer, 1);
    const Vec2 held = piece ? GameDriver::screenCentre(piece) : Vec2(512, 384);
    if (!piece) game.down(1, held);
    ASSERT_NE(settingsButton(layer), nullptr);
    game.tap(2, GameDriver::screenCentre(settingsButton(layer)));
    game.wait(0.5);
    const bool popup = game.findByTag(kPopupTag) != nullptr;
    game.move(1, {held.x + 20, held.y});
    game.up(1, {held.x + 20, held.y});
    game.frames(2);
    // An activity that follows one finger at a time may leave the second finger's tap unheard.
    if (popup) ASSERT_NO_FATAL_FAILURE(answerNo(game, 3));
    expectStillPlayable(game, layer, piece != nullptr, 4);
}

// The finger that taps the settings button stays down until the popup is up, and lifts under it.
TEST_P(EveryActivity, TheFingerThatOpenedThePopupLiftsUnderIt) {
    GameDriver game;
    Node* layer = open(game);
    ASSERT_NE(layer, nullptr);
    Node* piece = takePiece(game, layer, 1);
    if (piece) game.up(1, GameDriver::screenCentre(piece));
    const bool hadPiece = piece != nullptr;
    game.wait(3.0);
    ASSERT_NE(settingsButton(layer), nullptr);
    const Vec2 at = GameDriver::screenCentre(settingsButton(layer));
    game.down(2, at);
    game.wait(0.7);
    ASSERT_NE(game.findByTag(kPopupTag), nullptr);
    game.up(2, at);
    game.frames(2);
    ASSERT_NO_FATAL_FAILURE(answerNo(game, 3));
    expectStillPlayable(game, layer, hadPiece, 4);
}

std::vector<const char*> activityClasses() {
    std::vector<const char*> out;
    for (const activity::Entry& entry : activity::entries())
        if (entry.createScene) out.push_back(entry.className);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Fingers, EveryActivity, ::testing::ValuesIn(activityClasses()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
