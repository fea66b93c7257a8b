/*
 * Each effect runs a two-leg scale sequence that leaves a resting scale and returns to it; a null
 * node is ignored.
 */
#include "toolkit/effects.h"

#include "engine/actions/actions.h"
#include "engine/core/node.h"
#include "toolkit/node_factories.h"

using namespace engine;

void ScaleInOutEffect(Node* node) {
    if (!node) return;
    // Read first because the return leg needs absolute targets: a node at 0.8 pulses between 0.8
    // and 0.9.
    float sx = node->scaleX();
    float sy = node->scaleY();
    auto pulse = RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, sx + 0.1f, sy + 0.1f), ScaleTo::create(0.5f, sx, sy)));
    pulse->setTag(kPulseEffectTag);
    node->runAction(std::move(pulse));
}

void ScaleInOutEffectOnce(Node* node) {
    if (!node) return;
    float sx = node->scaleX();
    float sy = node->scaleY();
    auto dip = Sequence::create(ScaleTo::create(0.2f, sx - 0.1f, sy - 0.1f), ScaleTo::create(0.2f, sx, sy));
    dip->setTag(kPulseEffectTag);
    node->runAction(std::move(dip));
}

void TapEffect(Node* node) {
    if (!node) return;
    float s = windowRatios().s;
    auto bounce = Sequence::create(ScaleTo::create(0.2f, 1.1f * s), ScaleTo::create(0.2f, s));
    bounce->setTag(kTapEffectTag);
    // The easing wraps both legs as one 0.4 s curve, not each leg separately.
    node->runAction(EaseBackOut::create(std::move(bounce)));
}
