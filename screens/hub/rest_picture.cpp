/*
 * Builds a board with a line of text and a waving skeleton, and holds every touch that reaches it
 * until the parental gate is passed. open adds it to a parent once, under a fixed tag that find
 * looks up. A tap on the small button opens the gate on that same parent, and the gate's callback
 * runs lift, which ends the rest and removes the board.
 */
#include "screens/hub/rest_picture.h"

#include "app/grown_ups.h"
#include "app/parental_gate.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

std::unique_ptr<RestPicture> RestPicture::create() { return createAndInit<RestPicture>(); }

// Null without a parent, or when the child with this tag is of another type.
RestPicture* RestPicture::find(engine::Node* parent) {
    return parent ? dynamic_cast<RestPicture*>(parent->getChildByTag(kTag)) : nullptr;
}

RestPicture* RestPicture::open(engine::Node* parent) {
    bool made = false;
    RestPicture* rest = addOnce<RestPicture>(parent, kZOrder, kTag, &made);
    // `made` is true only for a newly added board, so repeated calls stay silent.
    if (made) engine::AudioEngine::instance().playEffect(kVoice);
    return rest;
}

bool RestPicture::init() {
    setClassName("RestPicture");
    setName("rest_picture");
    const engine::Size win = engine::Director::instance().winSize();
    const Vec2 centre{win.width / 2.0f, win.height / 2.0f};

    createSprite(this, "Complete_PopupBg.png", centre, 0)->setName("backdrop");
    board_ = createSprite(this, "Rest_Board.png", centre, 1);
    board_->setName("board");
    const engine::Size size = board_->contentSize();

    auto line =
        engine::Label::createWithSystemFont("Time for a little break!", "Arial Rounded MT Bold", 44.0f);
    line->setName("rest_line");
    line->setAnchorPoint({0.5f, 0.5f});
    // Placed in the board's own coordinates, 80 below its top edge, because the label is its
    // child.
    line->setPosition(size.width / 2.0f, size.height - 80.0f);
    line->setColor(engine::Color3B{255, 255, 255});
    line->enableOutline(engine::Color4B{40, 70, 120, 255}, 3);
    board_->addChild(std::move(line), 2);

    lumi_ =
        createSkeletonAnimation(board_, "LumiSM.json", "LumiSM.atlas", 0.75f, {size.width / 2.0f, 36.0f}, 1);
    lumi_->setName("rest_lumi");
    lumi_->setAnimation(1, "Welcome", true);

    // For a grown-up: small, in the corner the hub's floor leaves free under the board.
    grown_ups_button_ = createSprite(this, "Grown_Ups_Button.png", win.width - 40.0f, 40.0f, 2);
    grown_ups_button_->setName("grown_ups_button");

    engine::EventListenerTouchOneByOne* touches = addTouchListener(this, &RestPicture::onTouchBegan);
    touches->setSwallowTouches(true);
    return true;
}

// Returning true claims the touch wherever it lands, and with swallowing on, listeners behind the
// board don't get it.
bool RestPicture::onTouchBegan(engine::Touch* touch) {
    const Vec2 point = convertToNodeSpace(touch->location);
    if (grown_ups_button_->boundingBox().containsPoint(point)) {
        TapSound();
        if (parent()) ParentalGate::open(parent(), [this] { lift(); });
    }
    return true;
}

// Removal comes last, since the parent may destroy this object with it.
void RestPicture::lift() {
    grown_ups::endRest();
    if (parent()) removeFromParent();
}
