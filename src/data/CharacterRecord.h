/*
 * Lays out one unit as a single block of 20712 bytes, built only from chars and 32-bit integers. A
 * CharacterRecord embeds its grades, levels and two index lists as fixed arrays, so it holds no
 * pointers and can be cleared or copied as bytes. The offsets beside the fields describe that
 * layout, and the size assertions guard the totals when a field or an array limit changes.
 */
#pragma once
// The unit record: common properties, 30 grades, 30 levels, the command and sub-menu lists.
// Plain data; the unit file reads and writes it field by field (UnitFile.h).

#include <cstdint>

namespace vud {

// The fixed underlying type gives the values 32 bits, the same as the `nation` field. That field
// is a plain integer, so it can also hold numbers that have no name here.
enum Nation : std::int32_t {
    NationHuman = 0,
    NationDevil = 1,
    NationNeutral = 2,
    NationHero = 3,
    NationMisc = 4,
    NationResource = 5,
};

// These limits size arrays inside CharacterRecord: changing one moves the fields behind the array
// and trips the size assertion.
inline constexpr int kMaxGrades = 30;
inline constexpr int kMaxLevels = 30;
inline constexpr int kMaxListEntries = 1000;

// The number beside each field is its byte offset within the grade. Fields start at multiples of
// 4, so no padding comes between them.
struct GradeRecord {
    char imageFile[64];                   //   0
    char gradeTitle[32];                  //  64
    std::int32_t charBigFace;             //  96
    std::int32_t charSmallFace;           // 100
    std::int32_t castGold;                // 104
    std::int32_t castSteel;               // 108
    std::int32_t castMana;                // 112
    std::int32_t castTime;                // 116
    std::int32_t aiType;                  // 120
    std::int32_t hitPoint;                // 124
    std::int32_t visiblePoint;            // 128
    std::int32_t moveSpeed;               // 132
    std::int32_t groundAttackPoint[4];    // 136
    std::int32_t flyAttackPoint[4];       // 152
    std::int32_t firstGroundAttackDelay;  // 168
    std::int32_t firstFlyAttackDelay;     // 172
    std::int32_t groundAttackDelay;       // 176
    std::int32_t flyAttackDelay;          // 180
    std::int32_t groundAttackRange;       // 184
    std::int32_t flyAttackRange;          // 188
    std::int32_t armorClass[4];           // 192
    std::int32_t defencePoint;            // 208
    std::int32_t defenceTime;             // 212
    std::int32_t damageRecharge;          // 216
    std::int32_t manaPoint;               // 220
    std::int32_t manaRecharge;            // 224
    std::int32_t reserved[10];            // 228
    std::int32_t speed[30];               // 268
    std::int32_t checkGroundAttackRange;  // 388
    std::int32_t createBaseManaPercent;   // 392
};
// Fails the build when a field is added, removed or resized on its own; swapping two fields of
// equal size goes unnoticed.
static_assert(sizeof(GradeRecord) == 396);

struct LevelRecord {
    std::int32_t nextExp;         //  0
    std::int32_t addHp;           //  4
    std::int32_t addMp;           //  8
    std::int32_t addAttackPoint;  // 12
    std::int32_t addArmor;        // 16
};
static_assert(sizeof(LevelRecord) == 20);

struct CharacterRecord {
    std::int32_t characterId;                          //     0
    char characterName[32];                            //     4
    char charHanName[32];                              //    36
    char charKanName[32];                              //    68
    std::int32_t nation;                               //   100
    // The counts do not size the arrays below: there is room for 30 grades and 30 levels whatever
    // they say.
    std::int32_t numberOfGrade;                        //   104
    std::int32_t numberOfLevel;                        //   108
    std::int32_t objectStyle;                          //   112  0 Character, 1 Building
    std::int32_t powerGage;                            //   116
    std::int32_t powerGageDelta;                       //   120
    std::int32_t objectStyleLayer;                     //   124  0 Ground, 1 Sky, 2 Middle
    std::int32_t attackStyle;                          //   128  0 Ground, 1 Sky, 2 All, 3 NIL
    std::int32_t load;                                 //   132
    std::int32_t farmNum;                              //   136
    GradeRecord grades[kMaxGrades];                    //   140
    // The 30 grades of 396 bytes take 11880, so the levels start at 140 + 11880 = 12020.
    LevelRecord levels[kMaxLevels];                    // 12020
    std::int32_t commandCount;                         // 12620
    std::int32_t commandReserved[2];                   // 12624
    std::int32_t commandButtonIndex[kMaxListEntries];  // 12632
    // The 1000 entries of 4 bytes before it take 4000, from 12632 to 16632.
    std::int32_t subMenuCount;                         // 16632
    std::int32_t subMenuReserved[2];                   // 16636
    std::int32_t subMenuButtonIndex[kMaxListEntries];  // 16644
    std::int32_t useManaFlag;                          // 20644  0 FALSE, 1 TRUE
    std::int32_t reserved[16];                         // 20648
};
// The last field starts at 20648 and takes 64 bytes, which gives the total.
static_assert(sizeof(CharacterRecord) == 20712);

// Zeroes the record, then sets the name "PEASANT" and the counts, load and farm number to 1.
void InitCharacterRecord(CharacterRecord& record);

}  // namespace vud
