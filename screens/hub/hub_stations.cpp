// The shop floor's stations: which activity each opens, the pictures a tap may land on, the spot
// whose customer it serves. Adding an activity the hub opens adds its row here.

#include "activities/checkout/buying_view.h"
#include "activities/chocolate/chocolateview.h"
#include "activities/coffee_corner/coffie_view.h"
#include "activities/floor_cleaning/cleaning_view.h"
#include "activities/going_home/step_view.h"
#include "activities/produce/vegetable.h"
#include "activities/storeroom/storeroom_view.h"
#include "activities/trolley_yard/trolly_view.h"
#include "activities/waste_sorting/dustbin_view.h"
#include "activities/weighing/weight_view.h"
#include "engine/actions/actions.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"

using namespace engine;

void Level_Screen::buildStationTable() {
    auto squashShutter = [](Level_Screen& hub) {
        hub.storeroom_shutter_->setScale(1.0f, 1.0f);
        hub.storeroom_shutter_->runAction(Sequence::create(
            EaseBackOut::create(ScaleTo::create(0.2f, 1.0f, 0.2f)), DelayTime::create(2.0f)));
    };
    auto cheerYellow = [](Level_Screen& hub) { hub.yellow_character_->setAnimation(1, "Happy", false); };
    // Tested in this order; the first whose picture holds the tap and whose spot (if any) has a
    // customer acts.
    stations_ = {
        {.activity = &BuyingView::tableEntry(),
         .pictures = {counter_},
         .spot = 4,
         .burstAt = counter_,
         .inputBackAfter = 2.0f},
        {.activity = &Dustbin_view::tableEntry(),
         .pictures = {yellow_character_},
         .burstAt = yellow_character_,
         .burstOffset = {0.0f, 60.0f},
         .react = cheerYellow},
        {.activity = &StoreroomView::tableEntry(),
         .pictures = {storeroom_shutter_, storeroom_back_},
         .burstAt = storeroom_shutter_,
         .react = squashShutter},
        {.activity = &Coffie_view::tableEntry(),
         .pictures = {coffee_machine_},
         .spot = 5,
         .burstAt = coffee_machine_},
        {.activity = &Step_view::tableEntry(), .pictures = {steps_}, .burstAt = steps_},
        {.activity = &Chocolateview::tableEntry(),
         .pictures = {chocolate_table_},
         .spot = 3,
         .burstAt = chocolate_table_},
        {.activity = &Weight_View::tableEntry(),
         .pictures = {weighing_machine_},
         .spot = 2,
         .burstAt = weighing_machine_},
        {.activity = &Vegetable::tableEntry(),
         .pictures = {fruit_table_},
         .spot = 1,
         .burstAt = fruit_table_},
        {.activity = &Trolly_view::tableEntry(),
         .pictures = {baskets_[0], baskets_[1], baskets_[2]},
         .burstAt = baskets_[1]},
        {.activity = &CleaningView::tableEntry(), .pictures = {puddle_}, .burstAt = puddle_},
    };
}
