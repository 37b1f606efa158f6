#pragma once
// The command buttons of the game's command panel: a small header and 1000 button records, of
// which the first buttonCount are in use.

#include <cstdint>

namespace vud {

inline constexpr int kMaxButtons = 1000;

// Comparison codes of compareOp1..4: -1 "Nil", 0 "==", 1 "<", 2 ">", 3 "<=", 4 ">=", 5 "!=".
enum CompareOp : std::int32_t {
    CompareNil = -1,
    CompareEqual = 0,
    CompareLess = 1,
    CompareGreater = 2,
    CompareLessEqual = 3,
    CompareGreaterEqual = 4,
    CompareNotEqual = 5,
};

// Join codes of joinOp1..3.
enum JoinOp : std::int32_t {
    JoinAnd = 0,
    JoinOr = 1,
};

struct MenuButton {
    std::int32_t buttonIndexId;     //   0
    std::int32_t imageIndex;        //   4  icon index over all frames of all icon groups
    std::int32_t command;           //   8
    std::int32_t operand;           //  12
    std::int32_t cmdHotkey;         //  16  0..25 = A..Z, -1 = none
    char cmdInfo[128];              //  20
    char needUpgrade[128];          // 148
    char cmdKanInfo[128];           // 276
    std::int32_t gold;              // 404
    std::int32_t tree;              // 408
    std::int32_t stone;             // 412
    std::int32_t manaPoint;         // 416
    std::int32_t reserved[2];       // 420
    std::int32_t condition1;        // 428
    std::int32_t compareOp1;        // 432
    std::int32_t value1;            // 436
    std::int32_t joinOp1;           // 440
    std::int32_t condition2;        // 444
    std::int32_t compareOp2;        // 448
    std::int32_t value2;            // 452
    std::int32_t joinOp2;           // 456
    std::int32_t condition3;        // 460
    std::int32_t compareOp3;        // 464
    std::int32_t value3;            // 468
    std::int32_t joinOp3;           // 472
    std::int32_t condition4;        // 476
    std::int32_t compareOp4;        // 480
    std::int32_t value4;            // 484
    std::int32_t upgradeDelayTime;  // 488
    std::int32_t upgradeCost;       // 492
    std::int32_t reserved2[4];      // 496
};
static_assert(sizeof(MenuButton) == 512);

struct MenuTable {
    std::int32_t buttonCount;         //  0
    std::int32_t reserved[4];         //  4
    MenuButton buttons[kMaxButtons];  // 20
};
static_assert(sizeof(MenuTable) == 512020);

// Zeroes the table, sets buttonCount to 1 and every comparison of every button to "Nil" (-1).
void InitMenuTable(MenuTable& table);

}  // namespace vud
