#pragma once
// The produce-picking tables: the 198 shelf goods (picture and place, index order), the 33 kinds a
// shopping list may name, and the goods' shadows. They live for the whole process and start from
// the same contents at every launch; the activity shuffles the list order in `pannel` on each
// visit and leaves it shuffled for the next one.

#include <array>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.h"

constexpr int kShelfGoodsCount = 198;
constexpr int kPannelCount = 33;
constexpr int kShadowCount = 50;
extern std::array<std::string, kShelfGoodsCount> Self_Items;
extern std::array<engine::Vec2, kShelfGoodsCount> fruit_Pos;
extern std::array<std::string, kPannelCount> pannel;
extern std::array<std::string, kShadowCount> object_shadow;
extern std::array<engine::Vec2, kShadowCount> shadow_Pos;

// Puts the five tables back to their starting contents (the launch of a fresh program).
void resetProduceTables();
// Writes the five tables under their own names, as the globals dump shows them.
void describeProduceTables(nlohmann::json& out);
