/*
 * Holds the display names for style codes and attribute bits, and the starting state of the
 * game-wide table. The names are found by position, so their order must follow the enums in the
 * header.
 */
#include "data/MuaTable.h"

#include <cstring>

namespace vud {

// Indexed by MagicStyle: entry 7, "Toggle", belongs to MagicStyleToggle.
const char* const kMagicStyleNames[kMagicStyleCount] = {
    "Position",      "Position & Object", "Unit",   "Building", "Object",
    "Void Position", "Unit Group",        "Toggle", "Button",   "Toggle Attack",
};

// Indexed by bit number: entry 13 names 1u << 13, the hero bit.
const char* const kObjectTypeBitNames[kObjectTypeBitCount] = {
    "OBJ_TYPE_BUILDING",  "OBJ_TYPE_UNIT",         "OBJ_TYPE_NEUTRAL",
    "OBJ_TYPE_DEVIL",     "OBJ_TYPE_HUMAN",        "OBJ_TYPE_UNDEAD",
    "OBJ_TYPE_LIFEFORM",  "OBJ_TYPE_MACHINE",      "OBJ_TYPE_MANNED",
    "OBJ_TYPE_MAGICAL",   "OBJ_TYPE_SPELL_CASTER", "OBJ_TYPE_SPECIAL_ABILITY",
    "OBJ_TYPE_CONSTRUCT", "OBJ_TYPE_HERO",         "OBJ_TYPE_GROUND",
    "OBJ_TYPE_AIR",       "OBJ_TYPE_LOW_SKY",      "OBJ_TYPE_DETECT",
    "OBJ_TYPE_LOADABLE",  "OBJ_TYPE_STEALTH",      "OBJ_TYPE_STORAGE",
    "OBJ_TYPE_FOOD",      "OBJ_TYPE_PRODUCT",      "OBJ_TYPE_UPGRADE",
    "OBJ_TYPE_MOBILE",    "OBJ_TYPE_AIR_ATTACK",   "OBJ_TYPE_LAND_ATTACK",
    "OBJ_TYPE_RANGE",     "OBJ_TYPE_MELEE",        "OBJ_TYPE_SPLASH",
    "OBJ_TYPE_PARALYSIS",
};

void InitMuaTable(MuaTable& table) {
    // Must come first, as it would wipe the defaults set below.
    std::memset(&table, 0, sizeof table);
    table.magicCount = 1;
    // Every slot gets its ID, not just the one counted, so raising the count later exposes entries
    // already numbered.
    for (int i = 0; i < kMaxMagicEntries; ++i) table.magicEntries[i].magicId = i + kFirstMagicId;
    table.upgradeCount = 1;
    for (int i = 0; i < kMaxUpgradeEntries; ++i) table.upgradeEntries[i].upgradeId = i;
    table.abilityCount = 1;
    for (int i = 0; i < kMaxAbilityEntries; ++i)
        table.abilityEntries[i].abilityId = i + kFirstAbilityId;
    for (auto& rec : table.objectTypeRecords) rec.buildPercent = 100;
}

}  // namespace vud
