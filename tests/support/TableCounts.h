#pragma once
// The counts the pages give the magic file's tables when they are bound to them (the lengths of
// their lists): what every magic file the editor writes carries.

#include "data/MuaTable.h"

namespace vud::test {

inline void SetPageCounts(MuaTable& table) {
    table.magicCount = 67;
    table.upgradeCount = 148;
    table.abilityCount = 18;
    table.objectTypeCount = 112;
}

}  // namespace vud::test
