/*
 * Holds the starting contents of the shelf as constants and copies them into global tables that
 * can be changed and later restored. The shelf tables are parallel: index i names one place, with
 * its picture in Self_Items and its position in fruit_Pos. The starting functions build each
 * table, once for the globals' initialisation and again on reset, so both give the same contents.
 * The JSON dump reads the live globals, not the constants.
 */
#include "activities/produce/produce_tables.h"

#include <nlohmann/json.hpp>

namespace {

// The shelf goods of the produce-picking activity, in index order: each picture fills `count`
// consecutive places.
struct ShelfGroup {
    // The order of the groups decides which positions a picture gets, so moving a group or
    // changing its count shifts the goods of the groups after it.
    const char* picture;
    int count;
};
constexpr ShelfGroup kShelfGroups[] = {
    {"cake.png", 2},
    {"cup-cake.png", 3},
    {"Tube.png", 3},
    {"kechup.png", 6},
    {"kent.png", 2},
    {"ice-cream.png", 5},
    {"burn.png", 7},
    {"Apple.png", 9},
    {"water-milon.png", 6},
    {"tometo.png", 9},
    {"banana.png", 8},
    {"thread.png", 3},
    {"shop_shadow.png", 4},
    {"cold-drink_use.png", 3},
    {"fruity-bottle_.png", 8},
    {"washing_Liquid.png", 4},
    {"tooth-paste.png", 2},
    {"brush.png", 2},
    {"ken.png", 4},
    {"lemon.png", 3},
    {"water.png", 8},
    {"Pumpkin_use.png", 5},
    {"corn_shadow_use.png", 13},
    {"poteto_use.png", 11},
    {"Carrot_use.png", 12},
    {"milk_vege.png", 5},
    {"ice-cram_use.png", 5},
    {"stroberry.png", 3},
    {"apple_use.png", 4},
    {"Cold_drink_Bottle.png", 8},
    {"candy.png", 4},
    {"Tretapecket.png", 4},
    {"fish_use.png", 4},
    {"kiwi.png", 8},
    {"rasbary-box.png", 3},
    {"chess_use.png", 8},
};

// Evaluated at compile time for the check below. The counts, 2 + 3 + 3 + 6 and so on, come to 198,
// the same as the number of positions, so a changed count must be balanced by another or by new
// positions.
constexpr int shelfPlaces() {
    int places = 0;
    for (const ShelfGroup& group : kShelfGroups) places += group.count;
    return places;
}
static_assert(shelfPlaces() == kShelfGoodsCount, "the shelf groups must fill every shelf place exactly");

// Matched to the groups by index alone: places 0 and 1 are the cakes, 2 to 4 the cup-cakes, 5 to 7
// the tubes. The x values fall into three stretches, 133 to 885 from index 0, 1156 to 1910 from
// index 60 ("thread.png") and 2182 to 2921 from index 142 ("milk_vege.png"), so each stretch
// begins with a new group.
const engine::Vec2 kFruitPos[198] = {
    {202, 593},  {326, 593},  {446, 603},  {497, 603},  {551, 603},  {730, 608},  {791, 608},  {847, 608},
    {151, 473},  {175, 484},  {200, 473},  {227, 484},  {241, 473},  {267, 484},  {338, 478},  {394, 478},
    {483, 472},  {512, 479},  {538, 472},  {566, 479},  {594, 472},  {707, 466},  {736, 482},  {761, 466},
    {786, 482},  {805, 466},  {833, 482},  {848, 466},  {133, 349},  {185, 349},  {236, 349},  {133, 329},
    {185, 329},  {236, 329},  {133, 301},  {185, 301},  {236, 301},  {323, 335},  {387, 335},  {454, 335},
    {323, 305},  {387, 305},  {454, 305},  {543, 345},  {618, 345},  {684, 345},  {543, 325},  {618, 325},
    {684, 325},  {543, 298},  {618, 298},  {684, 298},  {772, 310},  {814, 310},  {837, 310},  {870, 310},
    {777, 340},  {817, 340},  {848, 340},  {885, 340},  {1200, 594}, {1255, 594}, {1312, 594}, {1432, 603},
    {1508, 603}, {1426, 581}, {1500, 581}, {1601, 598}, {1653, 598}, {1702, 598}, {1765, 602}, {1777, 604},
    {1805, 602}, {1821, 604}, {1843, 602}, {1857, 604}, {1878, 602}, {1898, 604}, {1164, 473}, {1206, 473},
    {1249, 473}, {1292, 473}, {1372, 460}, {1393, 445}, {1439, 469}, {1462, 469}, {1539, 488}, {1526, 480},
    {1590, 487}, {1579, 478}, {1677, 482}, {1648, 468}, {1706, 468}, {1758, 491}, {1765, 482}, {1803, 491},
    {1808, 482}, {1842, 491}, {1853, 482}, {1884, 491}, {1897, 482}, {1171, 348}, {1260, 348}, {1208, 329},
    {1156, 300}, {1256, 300}, {1320, 322}, {1350, 322}, {1380, 322}, {1410, 322}, {1440, 322}, {1470, 322},
    {1500, 322}, {1337, 312}, {1370, 312}, {1401, 312}, {1433, 312}, {1459, 312}, {1494, 312}, {1665, 340},
    {1585, 310}, {1575, 336}, {1575, 285}, {1666, 340}, {1721, 337}, {1692, 297}, {1772, 309}, {1645, 319},
    {1720, 281}, {1637, 295}, {1789, 338}, {1812, 338}, {1839, 338}, {1860, 338}, {1884, 338}, {1910, 338},
    {1787, 338}, {1816, 312}, {1843, 312}, {1864, 312}, {1886, 312}, {1908, 312}, {2182, 606}, {2236, 606},
    {2296, 606}, {2355, 606}, {2417, 606}, {2529, 606}, {2571, 606}, {2612, 606}, {2672, 600}, {2684, 581},
    {2807, 597}, {2849, 607}, {2889, 597}, {2197, 475}, {2237, 475}, {2285, 475}, {2239, 475}, {2432, 497},
    {2473, 497}, {2507, 497}, {2549, 497}, {2413, 478}, {2456, 478}, {2496, 478}, {2536, 478}, {2621, 478},
    {2659, 478}, {2694, 478}, {2724, 478}, {2818, 480}, {2868, 480}, {2848, 471}, {2899, 471}, {2210, 326},
    {2278, 326}, {2212, 299}, {2286, 299}, {2354, 338}, {2406, 338}, {2458, 338}, {2510, 338}, {2366, 301},
    {2400, 301}, {2446, 301}, {2507, 301}, {2628, 301}, {2657, 324}, {2710, 301}, {2806, 338}, {2836, 338},
    {2873, 338}, {2920, 338}, {2809, 301}, {2845, 301}, {2878, 301}, {2921, 301},
};
// One entry per picture rather than per place. Four shelf pictures have no entry here:
// "milk_vege.png", "ice-cram_use.png", "apple_use.png" and "candy.png". The order therefore
// matches the groups only up to index 24, "Carrot_use.png"; from 25 on, look a picture up by name
// and not by its group number.
const char* const kPannel[33] = {
    "cake.png",
    "cup-cake.png",
    "Tube.png",
    "kechup.png",
    "kent.png",
    "ice-cream.png",
    "burn.png",
    "Apple.png",
    "water-milon.png",
    "tometo.png",
    "banana.png",
    "thread.png",
    "shop_shadow.png",
    "cold-drink_use.png",
    "fruity-bottle_.png",
    "washing_Liquid.png",
    "tooth-paste.png",
    "brush.png",
    "ken.png",
    "lemon.png",
    "water.png",
    "Pumpkin_use.png",
    "corn_shadow_use.png",
    "poteto_use.png",
    "Carrot_use.png",
    "stroberry.png",
    "Cold_drink_Bottle.png",
    "Tretapecket.png",
    "fish_use.png",
    "kiwi.png",
    "rasbary-box.png",
    "chess_use.png",
    "",
};

using Goods = std::array<std::string, kShelfGoodsCount>;
using Places = std::array<engine::Vec2, kShelfGoodsCount>;
using ListKinds = std::array<std::string, kPannelCount>;
using Shadows = std::array<std::string, kShadowCount>;
using ShadowPlaces = std::array<engine::Vec2, kShadowCount>;

// The running place carries on from group to group: the cakes take 0 and 1, the cup-cakes 2 to 4,
// and the last group ends at 197. There is no bounds check in the loop; the compile-time sum keeps
// it inside the array.
Goods startingItems() {
    Goods items;
    int place = 0;
    for (const ShelfGroup& group : kShelfGroups)
        for (int k = 0; k < group.count; ++k) items[place++] = group.picture;
    return items;
}

Places startingPositions() {
    Places places;
    for (int i = 0; i < kShelfGoodsCount; ++i) places[i] = kFruitPos[i];
    return places;
}

// Reads kPannelCount entries from a list of 33, so that count must not grow past 33 unless the
// list grows with it.
ListKinds startingPannel() {
    ListKinds kinds;
    for (int i = 0; i < kPannelCount; ++i) kinds[i] = kPannel[i];
    return kinds;
}

// Only the three cup-cakes cast a shadow; the other entries stay empty and are never used.
const engine::Vec2 kCupcakeShadows[3] = {{446, 563}, {497, 563}, {551, 563}};

// Needs kShadowCount to be at least 3. Shadow i belongs to shelf place i + 2, because the two
// cakes come before the cup-cakes.
Shadows startingShadows() {
    Shadows shadows;
    shadows.fill("");
    for (int i = 0; i < 3; ++i) shadows[i] = "cup-cake-_shadow.png";
    return shadows;
}

// Uses the same indices as the shadow pictures. Each point lies 40 below its cup-cake: place 2 is
// at (446, 603) and its shadow at (446, 563). Moving a cup-cake means moving its shadow by hand.
ShadowPlaces startingShadowPositions() {
    ShadowPlaces places;
    places.fill(engine::Vec2{});
    for (int i = 0; i < 3; ++i) places[i] = kCupcakeShadows[i];
    return places;
}

nlohmann::json pointJson(engine::Vec2 p) { return nlohmann::json::array({p.x, p.y}); }

}  // namespace

// These globals are filled at program start, after the constants above them. A global initialiser
// in another source file may run earlier and find them still empty, so they should be read only
// once the program is running.
std::array<std::string, kShelfGoodsCount> Self_Items = startingItems();
std::array<engine::Vec2, kShelfGoodsCount> fruit_Pos = startingPositions();
std::array<std::string, kPannelCount> pannel = startingPannel();
std::array<std::string, kShadowCount> object_shadow = startingShadows();
std::array<engine::Vec2, kShadowCount> shadow_Pos = startingShadowPositions();

// Assigns into the existing arrays, so references to the tables stay valid, while a character
// pointer taken from one of their strings may not. A table added above needs a line here as well,
// or its changes would survive a reset.
void resetProduceTables() {
    Self_Items = startingItems();
    fruit_Pos = startingPositions();
    pannel = startingPannel();
    object_shadow = startingShadows();
    shadow_Pos = startingShadowPositions();
}

// Replaces these five keys and leaves others in the object alone. A null value turns into an
// object at the first key; an array, string or number makes the library throw. Points are written
// as [x, y] pairs in index order, so entry i of the positions still belongs to entry i of the
// items.
void describeProduceTables(nlohmann::json& out) {
    out["Self_Items"] = Self_Items;
    nlohmann::json positions = nlohmann::json::array();
    for (const engine::Vec2& p : fruit_Pos) positions.push_back(pointJson(p));
    out["fruit_Pos"] = std::move(positions);
    out["pannel"] = pannel;
    out["object_shadow"] = object_shadow;
    nlohmann::json shadows = nlohmann::json::array();
    for (const engine::Vec2& p : shadow_Pos) shadows.push_back(pointJson(p));
    out["shadow_Pos"] = std::move(shadows);
}
