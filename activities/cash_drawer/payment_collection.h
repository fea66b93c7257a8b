#pragma once
// The till drawer the checkout pushes on top of itself once every product is scanned. The open
// drawer holds three note compartments (left) and three coin rows (right); above it lie the three,
// four or six pieces the customer handed over. Each piece is dragged, drawn 75 points above the
// finger, into its own compartment. When the last one is in, the customer says thank you, the
// drawer slides shut and the scene pops itself, back to the checkout. Dispatcher-gated frame, no
// customer and no hint layer; its celebration layer is also the game-wide `payment_parti`.
//
// A piece counts once: from the moment it is dropped into its compartment it cannot be taken
// again, even while it is still flying in. The drawer closes exactly once and pops exactly one
// scene, also when the pause popup's Yes is on its way at the same time.
//
// Yes in the drawer's pause popup takes the child back to the hub, as it does from every other
// activity: the popup pops the drawer and the drawer pops the checkout under it in the same frame,
// so the bill never prints for a drawer that was not filled. The customer stays at the counter,
// as after Yes in the checkout itself.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class payment_collection : public ActivityFrame {
public:
    static constexpr int kPieces = 6;
    static constexpr float kPieceLift = 75.0f;

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();

    void Create_PlayArea() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    void update(float dt) override;
    void onExit() override;
    // The first piece still lying there, into its compartment.
    std::optional<NextMove> nextMove() const override;
    // Pops this scene: the checkout is shown again.
    void navigate_main();

    // Pieces to place for a case: 6 for case 1, 4 for case 2, 3 for cases 3 and 4.
    static int neededFor(int paymentCase);
    // Whether piece `number` (1 to 6) is handed over in `paymentCase`.
    static bool shownIn(int paymentCase, int number);

    // State a test may read.
    int paymentCase() const { return payment_case; }
    int placedCount() const { return placed_count; }
    int heldPiece() const { return held_piece; }
    bool isClosing() const { return closing_; }
    bool isPlaced(int number) const { return number >= 1 && number <= kPieces && placed_[number]; }
    engine::Sprite* piece(int number) const {
        return (number >= 1 && number <= kPieces) ? customer_money[number] : nullptr;
    }
    engine::Sprite* drawer() const { return drawer_; }
    // The compartment of a piece and where it flies into it (window-scaled, layer space).
    engine::Rect compartment(int number) const;
    engine::Vec2 flyTo(int number) const;
    engine::Vec2 startPosition(int number) const;

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    payment_collection() : ActivityFrame(tableEntry()) {}

    void buildDrawer();
    void buildMoney();
    engine::Sprite* heldSprite() const;
    void placePiece(int number);
    void closeDrawer();
    // After Yes: the checkout under the drawer leaves together with it.
    void followYesToTheHub();
    bool sceneUnderIsAnActivity() const;
    void popTheCheckout();
    engine::Rect windowRect(float x, float y, float width, float height) const;

    float wide_offset = 0.0f;
    int payment_case = 1;
    int placed_count = 0;
    int held_piece = 0;
    bool closing_ = false;  // the last piece is in: the thank-you and the close run once
    bool popped_ = false;
    bool yesAnswered_ = false;     // the pause popup's Yes is taking this scene away
    bool checkoutPopped_ = false;  // the scene under it has been asked to go too
    bool openedByAnActivity_ = false;
    std::array<bool, kPieces + 1> placed_{};
    std::array<engine::Sprite*, kPieces + 1> customer_money{};
    engine::Sprite* drawer_ = nullptr;
    engine::Sprite* registerTop_ = nullptr;
};
