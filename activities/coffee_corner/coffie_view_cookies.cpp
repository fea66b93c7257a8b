// The coffee corner's cookies: Box2D circles on the counter and the dish, dragged on a mouse joint
// to the customer's mouth and eaten there. One joint at a time; an eaten cookie's body goes (its
// joint with it) and its picture is parked out of sight.

#include <string>

#include "activities/coffee_corner/coffie_view.h"
#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "physics/body_builders.h"
#include "physics/physics_bodies.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/sound_cues.h"

using engine::Sprite;
using engine::Vec2;

namespace {

const Vec2 kCookiePlaces[Coffie_view::kCookies] = {{215, 193}, {311, 202}, {201, 153}, {336, 159}};
const Vec2 kEatenCookie{100000, 100000};

}  // namespace

void Coffie_view::buildWorld() {
    world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    world->SetDebugDraw(&debug_draw);
    const float w = windowWidth();
    const GroundEdge edges[4] = {
        {.from = {0, 50}, .to = {w + 44, 50}, .friction = 0.1f, .restitution = 0.4f, .density = 0.3f},
        {.from = {0, 1068}, .to = {w, 768}, .friction = 0.1f, .restitution = 0.4f, .density = 0.3f},
        {.from = {0, 1068}, .to = {0, 0}, .friction = 0.1f, .restitution = 0.4f, .density = 0.3f},
        {.from = {w, 1068}, .to = {w, 0}},
    };
    ground = AddEdgeGround(world.get(), edges);
    AddWall(world.get(), 1024, 150, 512, 0);  // the counter the cookies lie on
    AddWall(world.get(), 1, 20, 135, 175);    // the dish's two rims
    AddWall(world.get(), 1, 20, 390, 175);
    for (int i = 0; i < kCookies; ++i) AddBox(i + 1, kCookiePlaces[i].x, kCookiePlaces[i].y);
}

b2Body* Coffie_view::AddBox(int index, float x, float y) {
    Sprite* cookie = createSprite(this, "coffee_view_dish_cokkie.png", Vec2{x, y}, 65);
    cookie->setTag(next_cookie_tag++);
    cookie->setName("cookies[" + std::to_string(index - 1) + "]");
    const float s = windowRatios().s;
    b2Body* body = AddCircleBody(world.get(), cookie,
                                 {.position = cookie->position(),
                                  .radius = cookie->boundingBox().size.width / 2 * s,
                                  .density = 10.0f,
                                  .friction = 0.0f,
                                  .restitution = 0.0f,
                                  .linearDamping = 1.0f,
                                  .angularDamping = 20.0f,
                                  .fixedRotation = true,
                                  .gravityScale = 40.0f,
                                  .bullet = false});
    if (body) body->SetAwake(true);
    return body;
}

bool Coffie_view::takeCookie(Vec2 point) {
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        engine::Node* node = BodyNode(body);
        if (!node) continue;
        hint_c->HideHint();
        hint_c->HideArrowHint();
        if (node->tag() < kFirstCookieTag || !node->boundingBox().containsPoint(point)) continue;
        TapSound();
        if (engine::Director::instance().random().next() % 3 == 1) requestPrompt(3, 2.0f);
        mouse_joint = CreateMouseJoint(world.get(), ground, body, body->GetWorldCenter(), 50000.0f, 100.0f,
                                       0.0f, false);
        if (!mouse_joint) return false;
        held_cookie = body;
        held_cookie_tag = node->tag();
        dragging = true;
        return true;  // only one cookie, and the touch does nothing else
    }
    return false;
}

void Coffie_view::moveCookie(Vec2 point) {
    if (!mouse_joint || !held_cookie) return;
    mouse_joint->SetTarget({(point.x - I5_Width) / kPtmRatio, (point.y + 35) / kPtmRatio});
    HideUi();
    engine::Node* cookie = BodyNode(held_cookie);
    // While the customer is still chewing (its delay runs) the next cookie waits at the mouth.
    if (!cookie || !cookie->boundingBox().intersectsRect(mouthRect())) return;
    if (customer && customer->numberOfRunningActions() > 0) return;
    if (cookie->tag() < kFirstCookieTag || cookie->tag() >= kFirstCookieTag + kCookies) return;
    eatCookie(held_cookie);
}

void Coffie_view::eatCookie(b2Body* body) {
    engine::Node* cookie = BodyNode(body);
    if (cookie) cookie->setPosition(kEatenCookie);
    DestroyBodyKeepNode(world.get(), body);  // its joint goes with it
    mouse_joint = nullptr;
    held_cookie = nullptr;
    dragging = false;
    held_touch = -1;
    cookies_eaten += 1;

    const Vec2 mouth = Which_char == 3 ? Vec2{368, 520} : Which_char == 2 ? Vec2{358, 460} : Vec2{358, 470};
    if (auto crumbs = engine::ParticleSystem::create("EatingParticle.plist")) {
        crumbs->setPosition(mouth);
        crumbs->setName("eating_particle");
        addChild(std::move(crumbs), 0);
    }

    const char* happy = engine::Director::instance().random().next() % 2 ? "Happy5" : "Happy6";
    const float eat = animationLength("Eat");
    if (customer) {
        customer->stopAllActions();
        customer->clearTrack(0);
        customer->setAnimation(kCustomerTrack, "Eat", false);
        customer->addAnimation(kCustomerTrack, happy, false);
        customer->addAnimation(kCustomerTrack, "Idle_EB", false);
    }
    stopAllActions();
    runAction(engine::Sequence::create(SoundAction::create("Boy_eat.mp3", eat, 0),
                                       SoundAction::create("Boy_Happy6.mp3", eat, 0)));
    // The idle cycle starts again after the meal, unless the coffee has been drunk (it ended then).
    if (!cup_served) {
        scheduleIdle(eat + animationLength(happy) + animationLength("Idle_EB"));
    }
    if (customer) customer->runAction(engine::DelayTime::create(eat));
}

void Coffie_view::releaseCookie() {
    ShowUi();
    DestroyMouseJoint(world.get(), mouse_joint);
    held_cookie = nullptr;
    dragging = false;  // the cookie falls back under gravity
}

void Coffie_view::update(float dt) {
    // A body removed by the step's mass mark takes its node along; a held cookie never has one.
    StepAndSyncWorld(world.get(), dt);
}

void Coffie_view::draw(engine::DrawList& list, const engine::DrawState& state) {
    DebugDrawWorld(world.get(), debug_draw, list, state);
}
