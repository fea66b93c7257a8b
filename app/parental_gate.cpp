/*
 * Builds a modal board that asks for the product of two random factors and runs a stored action
 * once the right digits are tapped. The open functions reuse a gate already on the parent or add a
 * new one, whose init draws the factors and lays out question and keys. From then on touches drive
 * it: onTouchBegan maps a tap to a digit, and press checks it against the answer, closing the
 * board on a mismatch or, after the last right digit, before running the action. The action has to
 * be set after init, which does not touch it.
 */
#include "app/parental_gate.h"

#include <utility>

#include "app/platform_services.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "toolkit/effects.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

// The title's own rounded font.
constexpr const char* kFont = "Arial Rounded MT Bold";
const engine::Color4B kOutline{60, 40, 30, 255};
const engine::Color3B kPale{255, 236, 150};

// Board layout, in the board picture's points (origin bottom left, 660 x 470).
constexpr float kKeySpacing = 110.0f;
constexpr float kKeyRowTop = 178.0f;
constexpr float kKeyRowBottom = 84.0f;

}  // namespace

const char* ParentalGate::numberWord(int n) {
    static const char* const kWords[] = {"zero", "one", "two",   "three", "four",
                                         "five", "six", "seven", "eight", "nine"};
    // Numbers outside the table give "?", so a changed factor range cannot read past its end.
    return n >= 0 && n <= 9 ? kWords[n] : "?";
}

std::unique_ptr<ParentalGate> ParentalGate::create(const std::string& url) {
    auto gate = createAndInit<ParentalGate>();
    if (gate) {
        gate->url_ = url;
        // The lambda holds its own copy of the address, so it does not depend on the caller's
        // string or on url_.
        gate->on_right_ = [url] { platformOpenUrl(url); };
    }
    return gate;
}

ParentalGate* ParentalGate::find(engine::Node* parent) {
    if (!parent) return nullptr;
    // The cast gives nullptr when the child under this tag is some other kind of node.
    return dynamic_cast<ParentalGate*>(parent->getChildByTag(kTag));
}

ParentalGate* ParentalGate::open(engine::Node* parent, const std::string& url) {
    // A gate that is already up keeps what it guards.
    if (ParentalGate* already = find(parent)) return already;
    // The action carries the address itself; url_ is filled in afterwards just so that url() can
    // report it.
    ParentalGate* gate = open(parent, [url] { platformOpenUrl(url); });
    if (gate) gate->url_ = url;
    return gate;
}

ParentalGate* ParentalGate::open(engine::Node* parent, std::function<void()> onRight) {
    bool made = false;
    ParentalGate* gate = addOnce<ParentalGate>(parent, kZOrder, kTag, &made);
    // If a gate was already there it keeps its own action, and the new onRight is dropped without
    // being called.
    if (made) gate->on_right_ = std::move(onRight);
    return gate;
}

bool ParentalGate::init() {
    setClassName("ParentalGate");
    setName("parental_gate");
    engine::Random& random = engine::Director::instance().random();
    // 9 - 4 + 1 = 6 possible values, so below(6) adds 0 to 5 to the lowest factor. Both draws come
    // from the director's generator and advance its sequence.
    const uint32_t span = kHighestFactor - kLowestFactor + 1;
    first_ = kLowestFactor + static_cast<int>(random.below(span));
    second_ = kLowestFactor + static_cast<int>(random.below(span));

    const engine::Size win = engine::Director::instance().winSize();
    const Vec2 centre{win.width / 2.0f, win.height / 2.0f};

    auto addSprite = [](engine::Node* parent, const char* file, Vec2 at, const std::string& name) {
        engine::Sprite* sprite = parent->addChild(engine::Sprite::create(file), 0);
        sprite->setPosition(at);
        sprite->setName(name);
        sprite->setGlobalZOrder(kGlobalZ);
        return sprite;
    };
    auto addText = [](engine::Node* parent, const std::string& text, Vec2 at, float size,
                      engine::Color3B colour, const std::string& name) {
        engine::Label* label = parent->addChild(engine::Label::createWithSystemFont(text, kFont, size), 1);
        label->setName(name);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(at);
        label->setColor(colour);
        label->enableOutline(kOutline, 3);
        label->setGlobalZOrder(kGlobalZ);
        return label;
    };

    addSprite(this, "Complete_PopupBg.png", centre, "backdrop");
    board_ = addSprite(this, "Gate_Board.png", centre, "board");
    const engine::Size size = board_->contentSize();
    const float mid = size.width / 2.0f;

    addText(board_, "For grown-ups", {mid, size.height - 62.0f}, 30.0f, kPale, "heading");
    const std::string question =
        std::string("What is ") + numberWord(first_) + " times " + numberWord(second_) + "?";
    question_ = addText(board_, question, {mid, size.height - 122.0f}, 38.0f, {255, 255, 255}, "question");
    typed_label_ = addText(board_, "", {mid, size.height - 188.0f}, 44.0f, kPale, "typed");
    // Needs typed_label_, so it can run only after the label above is made.
    showTyped();

    // 1 to 5 above, 6 to 9 and 0 below, as on a phone's keypad read left to right.
    for (int i = 0; i < 10; ++i) {
        // Turns the position into its digit: 0 gives 1, 8 gives 9, and 9 wraps round to 0.
        const int digit = (i + 1) % 10;
        // The column runs from -2 to 2 around the middle: on a board 660 wide, mid is 330 and the
        // keys sit at x = 110, 220, 330, 440 and 550.
        const Vec2 at{mid + (static_cast<float>(i % 5) - 2.0f) * kKeySpacing,
                      i < 5 ? kKeyRowTop : kKeyRowBottom};
        engine::Sprite* key = addSprite(board_, "Gate_Key.png", at, "key_" + std::to_string(digit));
        const engine::Size keySize = key->contentSize();
        addText(key, std::to_string(digit), {keySize.width / 2.0f, keySize.height / 2.0f + 4.0f}, 44.0f,
                {255, 255, 255}, "digit");
        // Indexed by digit, not by position on the board; onTouchBegan and press rely on that.
        keys_[digit] = key;
    }

    // The back key is the title's (it closes the gate first); every touch is the gate's.
    engine::EventListenerTouchOneByOne* touches = addTouchListener(this, &ParentalGate::onTouchBegan);
    touches->setSwallowTouches(true);
    return true;
}

void ParentalGate::showTyped() {
    // "_ _", then "5 _": how many digits the answer has and how far the grown-up is.
    std::string shown;
    // The two places are fixed, so a factor range whose products have one or three digits would
    // need a change here too.
    for (size_t i = 0; i < 2; ++i) {
        if (i > 0) shown += ' ';
        shown += i < typed_.size() ? typed_[i] : '_';
    }
    typed_label_->setString(shown);
}

bool ParentalGate::onTouchBegan(engine::Touch* touch) {
    // The keys are children of the board, so their bounding boxes are in its space and the touch
    // has to be converted to it first.
    const Vec2 point = board_->convertToNodeSpace(touch->location);
    const engine::Size size = board_->contentSize();
    if (point.x < 0.0f || point.y < 0.0f || point.x > size.width || point.y > size.height) {
        close();
        return true;
    }
    for (int digit = 0; digit <= 9; ++digit) {
        // The press may close the gate, so the loop stops at once and does not look at the keys
        // again.
        if (keys_[digit]->boundingBox().containsPoint(point)) {
            press(digit);
            break;
        }
    }
    return true;
}

void ParentalGate::press(int digit) {
    TapButtonSound();
    const std::string answerText = std::to_string(answer());
    typed_ += static_cast<char>('0' + digit);
    // Compares just as many digits as are typed so far. For 7 times 8 the answer is "56": "5"
    // matches its first digit and goes on, while "6", or "5" followed by "4", differs and closes
    // the board.
    if (answerText.compare(0, typed_.size(), typed_) != 0) {
        close();
        return;
    }
    TapEffect(keys_[digit]);
    showTyped();
    if (typed_.size() == answerText.size()) {
        // The board goes first: what opens may put its own board where this one was.
        std::function<void()> onRight = std::move(on_right_);
        // The action is moved to a local because closing may destroy the gate that held it. A
        // moved-from std::function has no specified content, so it is emptied explicitly and
        // cannot run twice.
        on_right_ = nullptr;
        close();
        if (onRight) onRight();
    }
}

void ParentalGate::close() {
    // Without a parent there is nothing to remove, so closing a detached gate does nothing.
    if (parent()) removeFromParent();
}
