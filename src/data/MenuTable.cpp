/*
 * Resets a menu table; the comparisons need setting after the memset because zero there means
 * "==", not "Nil".
 */
#include "data/MenuTable.h"

#include <cstring>

namespace vud {

void InitMenuTable(MenuTable& table) {
    std::memset(&table, 0, sizeof table);
    table.buttonCount = 1;
    for (auto& b : table.buttons) {
        b.compareOp1 = CompareNil;
        b.compareOp2 = CompareNil;
        b.compareOp3 = CompareNil;
        b.compareOp4 = CompareNil;
    }
}

}  // namespace vud
