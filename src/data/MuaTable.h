/*
 * Defines the fixed-size table that the MUA file code reads and writes field by field, along with
 * the codes stored in it. Each array has its full capacity at all times, and the matching count
 * tells how many leading entries are in use. The enum values are stored numbers and also positions
 * in the name arrays, so renumbering one changes the meaning of existing data. The static_asserts
 * hold the records to sizes that leave no padding.
 */
#pragma once
// The game-wide tables: magics, upgrades, abilities and one object-type record per character.
// Upgrades, abilities and magics share one ID space: 0-62 upgrades, 63-80 abilities, 81-147 magics.

#include <cstdint>

namespace vud {

// These capacities bound the array loops when a file is read or written; they also fix the array
// offsets in MuaTable, so changing one trips its size assert.
inline constexpr int kMaxMagicEntries = 100;
inline constexpr int kMaxUpgradeEntries = 200;
inline constexpr int kMaxAbilityEntries = 100;
inline constexpr int kMaxObjectTypeRecords = 200;
// Entry i of the ability array has ID i + 63, so entry 17 has ID 80, the last before the magics.
// Decoding the version 6 layout sets ability IDs by this rule and ignores the stored ones.
inline constexpr int kFirstAbilityId = 63;
inline constexpr int kFirstMagicId = 81;

// Codes for the magicStyleA and magicStyleB fields. The fields are plain integers and decoding
// does not check their range, so test a value before using it as an index into kMagicStyleNames.
enum MagicStyle : std::int32_t {
    MagicStylePosition = 0,
    MagicStylePositionAndObject = 1,
    MagicStyleUnit = 2,
    MagicStyleBuilding = 3,
    MagicStyleObject = 4,
    MagicStyleVoidPosition = 5,
    MagicStyleUnitGroup = 6,
    MagicStyleToggle = 7,
    MagicStyleButton = 8,
    MagicStyleToggleAttack = 9,
};
// Must grow with the enum and the name list: an entry without a name would be a null pointer.
inline constexpr int kMagicStyleCount = 10;
// The names of the styles, in code order ("Position" first).
extern const char* const kMagicStyleNames[kMagicStyleCount];

enum SizeClass : std::int16_t {
    SizeClassSS = 0,
    SizeClassS = 1,
    SizeClassSM = 2,
    SizeClassM = 3,
    SizeClassML = 4,
    SizeClassL = 5,
    SizeClassH = 6,
};
// Also the length of landPercent and airPercent, so a new size class would change the record size
// and the file layout.
inline constexpr int kSizeClassCount = 7;

// Attribute bits of ObjectTypeRecord::attribute; bit n is entry n of the Object Type page's list.
enum ObjectTypeBit : std::uint32_t {
    OBJ_TYPE_BUILDING = 1u << 0,
    OBJ_TYPE_UNIT = 1u << 1,
    OBJ_TYPE_NEUTRAL = 1u << 2,
    OBJ_TYPE_DEVIL = 1u << 3,
    OBJ_TYPE_HUMAN = 1u << 4,
    OBJ_TYPE_UNDEAD = 1u << 5,
    OBJ_TYPE_LIFEFORM = 1u << 6,
    OBJ_TYPE_MACHINE = 1u << 7,
    OBJ_TYPE_MANNED = 1u << 8,
    OBJ_TYPE_MAGICAL = 1u << 9,
    OBJ_TYPE_SPELL_CASTER = 1u << 10,
    OBJ_TYPE_SPECIAL_ABILITY = 1u << 11,
    OBJ_TYPE_CONSTRUCT = 1u << 12,
    OBJ_TYPE_HERO = 1u << 13,
    OBJ_TYPE_GROUND = 1u << 14,
    OBJ_TYPE_AIR = 1u << 15,
    OBJ_TYPE_LOW_SKY = 1u << 16,
    OBJ_TYPE_DETECT = 1u << 17,
    OBJ_TYPE_LOADABLE = 1u << 18,
    OBJ_TYPE_STEALTH = 1u << 19,
    OBJ_TYPE_STORAGE = 1u << 20,
    OBJ_TYPE_FOOD = 1u << 21,
    OBJ_TYPE_PRODUCT = 1u << 22,
    OBJ_TYPE_UPGRADE = 1u << 23,
    OBJ_TYPE_MOBILE = 1u << 24,
    OBJ_TYPE_AIR_ATTACK = 1u << 25,
    OBJ_TYPE_LAND_ATTACK = 1u << 26,
    OBJ_TYPE_RANGE = 1u << 27,
    OBJ_TYPE_MELEE = 1u << 28,
    OBJ_TYPE_SPLASH = 1u << 29,
    OBJ_TYPE_PARALYSIS = 1u << 30,
};
// Bits 0 to 30 are named; bit 31 has no name, so a loop over the names does not reach it.
inline constexpr int kObjectTypeBitCount = 31;
// The names of the bits, in bit order ("OBJ_TYPE_BUILDING" first).
extern const char* const kObjectTypeBitNames[kObjectTypeBitCount];

// Has the same field layout as AbilityEntry, but its ID is kept as the file gives it.
struct MagicEntry {
    std::int32_t magicId;        //  0
    std::int32_t memorizeDelay;  //  4
    std::int32_t mana;           //  8
    std::int32_t magicStyleA;    // 12
    std::int32_t magicStyleB;    // 16
    std::int32_t reserved1;      // 20
    std::int32_t reserved2;      // 24
    std::int32_t reserved3;      // 28
    std::int32_t reserved4;      // 32
    std::int32_t reserved5;      // 36
};
static_assert(sizeof(MagicEntry) == 40);

// Shares the 40-byte size of the other entries, though the four fields after the ID are different
// ones.
struct UpgradeEntry {
    std::int32_t upgradeId;     //  0
    std::int32_t castSteel;     //  4
    std::int32_t castGold;      //  8
    std::int32_t castMana;      // 12
    std::int32_t upgradeSpeed;  // 16
    std::int32_t reserved1;     // 20
    std::int32_t reserved2;     // 24
    std::int32_t reserved3;     // 28
    std::int32_t reserved4;     // 32
    std::int32_t reserved5;     // 36
};
static_assert(sizeof(UpgradeEntry) == 40);

// The older file layout leaves out memorizeDelay and both styles, 12 bytes in all, which makes its
// entries 28 bytes long instead of 40.
struct AbilityEntry {
    std::int32_t abilityId;      //  0
    std::int32_t memorizeDelay;  //  4
    std::int32_t mana;           //  8
    std::int32_t magicStyleA;    // 12
    std::int32_t magicStyleB;    // 16
    std::int32_t reserved1;      // 20
    std::int32_t reserved2;      // 24
    std::int32_t reserved3;      // 28
    std::int32_t reserved4;      // 32
    std::int32_t reserved5;      // 36
};
static_assert(sizeof(AbilityEntry) == 40);

// The fields fill 4 + 2 + 14 + 14 + 2 = 36 bytes.
struct ObjectTypeRecord {
    std::uint32_t attribute;                    //  0  ObjectTypeBit set
    std::int16_t sizeClass;                     //  4  SizeClass
    // One value for each size class, as in the array after it.
    std::int16_t landPercent[kSizeClassCount];  //  6
    std::int16_t airPercent[kSizeClassCount];   // 20
    // Not present in the older file layout, where decoding sets it to 100.
    std::int16_t buildPercent;                  // 34
};
static_assert(sizeof(ObjectTypeRecord) == 36);

// The counts stand here as magic, ability, upgrade, while the file stores magic, upgrade, ability.
// The table therefore cannot be copied to or from the file as one block.
struct MuaTable {
    // A count can be negative, since decoding keeps such a value as read; clamp it before using it
    // as a loop bound or a size.
    std::int32_t magicCount;                                    //    0
    std::int32_t abilityCount;                                  //    4
    std::int32_t upgradeCount;                                  //    8
    std::int32_t objectTypeCount;                               //   12
    MagicEntry magicEntries[kMaxMagicEntries];                  //   16
    UpgradeEntry upgradeEntries[kMaxUpgradeEntries];            // 4016
    AbilityEntry abilityEntries[kMaxAbilityEntries];            // 12016
    ObjectTypeRecord objectTypeRecords[kMaxObjectTypeRecords];  // 16016
};
// 16 bytes of counts, then 4000, 8000, 4000 and 7200 bytes of arrays.
static_assert(sizeof(MuaTable) == 23216);

// Zeroes the table, sets the three entry counts to 1, the IDs to their defaults (magic i + 81,
// upgrade i, ability i + 63) and every buildPercent to 100; objectTypeCount stays 0.
void InitMuaTable(MuaTable& table);

}  // namespace vud
