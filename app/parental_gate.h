#pragma once
// The parental gate: a board between the child and anything that leaves the game (the privacy
// link's web page). It asks a grown-up a multiplication written in words ("What is seven times
// eight?") and shows ten number keys; the answer, always two digits, is typed on them.
//
// Why this question: a child who cannot read yet does not know what is asked, and one who taps at
// random gets the two digits right about once in a hundred tries, while a grown-up answers at
// once. Each try ends at the first wrong digit (the board closes), so random tapping never builds
// up an answer, and every new board asks a new question.
//
// A tap outside the board, a wrong digit or the back key (the screen under it forwards it) closes
// it; only the right answer opens what it guards (the privacy link's address, platformOpenUrl;
// the grown-ups' corner; lifting the hub's rest), then the board closes. While it is up it takes
// every touch, so nothing under it answers.
//
// The question and keys are labels in the game's font, so the dump shows them ("question",
// "key_0" .. "key_9", each with its digit as text) and a script can answer.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class Label;
struct Touch;
}  // namespace engine

class ParentalGate : public engine::Layer {
public:
    static constexpr int kZOrder = 10001;
    static constexpr int kTag = 556;
    static constexpr float kGlobalZ = 600.0f;
    // The factors are drawn from this range, so the product always has two digits (16 .. 81).
    static constexpr int kLowestFactor = 4;
    static constexpr int kHighestFactor = 9;

    // Opens a gate on `parent` in front of `url` (a gate already open there is kept and returned).
    // nullptr when the board cannot be built.
    static ParentalGate* open(engine::Node* parent, const std::string& url);
    // The same in front of `onRight`, called once after the right answer, when the board is gone.
    static ParentalGate* open(engine::Node* parent, std::function<void()> onRight);
    // The gate open on `parent` (nullptr when none).
    static ParentalGate* find(engine::Node* parent);
    // nullptr when initialisation fails.
    static std::unique_ptr<ParentalGate> create(const std::string& url);

    virtual bool init();
    // Takes the board away without opening anything.
    void close();

    bool onTouchBegan(engine::Touch* touch);

    int firstFactor() const { return first_; }
    int secondFactor() const { return second_; }
    int answer() const { return first_ * second_; }
    const std::string& url() const { return url_; }
    // The digits typed so far.
    const std::string& typed() const { return typed_; }
    engine::Sprite* board() const { return board_; }
    engine::Sprite* key(int digit) const { return digit >= 0 && digit <= 9 ? keys_[digit] : nullptr; }
    engine::Label* question() const { return question_; }

    // "seven" for 7 (1 .. 9).
    static const char* numberWord(int n);

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    ParentalGate() = default;

private:
    void press(int digit);
    void showTyped();

    std::string url_;
    std::function<void()> on_right_;
    int first_ = 0;
    int second_ = 0;
    std::string typed_;
    engine::Sprite* board_ = nullptr;
    engine::Label* question_ = nullptr;
    engine::Label* typed_label_ = nullptr;
    engine::Sprite* keys_[10] = {};
};
