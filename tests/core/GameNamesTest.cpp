// The built-in game content: the unit file table and the page name lists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/GameNames.h"

namespace vud::test {
namespace {

using ::testing::StartsWith;

// The list comes in as a reference to an array, so N is its declared length and a bare pointer
// does not compile here.
template <std::size_t N>
void ExpectDistinctAndPresent(const char* const (&names)[N]) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < N; ++i) {
        // Building a std::string from a null pointer is undefined, so a null entry ends the check
        // of this list. The ASSERT returns from this helper only, and the caller goes on with the
        // next list.
        ASSERT_NE(names[i], nullptr) << "entry " << i;
        EXPECT_NE(std::string(names[i]), "") << "entry " << i;
        EXPECT_TRUE(seen.insert(names[i]).second) << names[i] << " twice";
    }
}

TEST(GameNames, ListsAreCompleteAndDistinct) {
    ExpectDistinctAndPresent(kCharacterIdNames);
    ExpectDistinctAndPresent(kMagicNames);
    ExpectDistinctAndPresent(kUpgradeNames);
    ExpectDistinctAndPresent(kAbilityNames);
    // The tests below index these lists with plain numbers, up to 111, 66, 147 and 17, so a list
    // of another length stops the build here.
    static_assert(std::size(kCharacterIdNames) == 112 && std::size(kMagicNames) == 67 &&
                  std::size(kUpgradeNames) == 148 && std::size(kAbilityNames) == 18);
}

TEST(GameNames, UpgradeListCoversAbilitiesAndMagicsByPosition) {
    // Magics 0 to 64 lie at upgrades 81 to 145. Magics 65 and 66 are left out: upgrade 146 must be
    // ID_MAGIC_RESERVE9 by the table below, while magic 65 must not be a reserve.
    for (int i = 0; i <= 64; ++i) EXPECT_STREQ(kMagicNames[i], kUpgradeNames[i + 81]) << i;
    // Ability 14 is upgrade 77. Abilities 15 to 17 have no such partner, since upgrades 78 to 80
    // are reserves.
    for (int i = 0; i <= 14; ++i) EXPECT_STREQ(kAbilityNames[i], kUpgradeNames[i + 63]) << i;

    // Both ends of a range are included, and the rows of one list follow on without a gap, so a
    // name that slips across a border breaks a row.
    const struct {
        const char* const* list;
        int first, last;
        const char* prefix;
        int firstNumber;  // -1: named entries, none of them a reserve
    } ranges[] = {
        {kUpgradeNames, 0, 45, "ID_UPGRADE_", -1},
        {kUpgradeNames, 46, 62, "ID_UPGRADE_RESERVE", 5},
        {kUpgradeNames, 63, 77, "ID_ABILITY_", -1},
        {kUpgradeNames, 78, 80, "ID_ABILITY_RESERVE", 7},
        {kUpgradeNames, 81, 137, "ID_MAGIC_", -1},
        {kUpgradeNames, 138, 147, "ID_MAGIC_RESERVE", 1},
        {kMagicNames, 0, 56, "ID_MAGIC_", -1},
        {kMagicNames, 57, 64, "ID_MAGIC_RESERVE", 1},
        {kMagicNames, 65, 66, "ID_MAGIC_", -1},
        {kAbilityNames, 0, 17, "ID_ABILITY_", -1},
    };
    for (const auto& r : ranges) {
        for (int i = r.first; i <= r.last; ++i) {
            const std::string name = r.list[i];
            if (r.firstNumber < 0) {
                EXPECT_THAT(name, StartsWith(r.prefix)) << i;
                // ID_UPGRADE_RESERVE5 also starts with ID_UPGRADE_, so the prefix alone would let
                // a reserve pass as a named entry.
                EXPECT_EQ(name.find("RESERVE"), std::string::npos) << name;
            } else {
                // Reserves count up with the position: upgrade 46 is number 5, so upgrade 62 is 5
                // + 62 - 46, ID_UPGRADE_RESERVE21.
                EXPECT_EQ(name, r.prefix + std::to_string(r.firstNumber + i - r.first)) << i;
            }
        }
    }
    // Named examples of the pages.
    auto in = [](const char* const* list, int first, int last, const char* name) {
        // The name may stand anywhere from first to last, both included: the examples fix its
        // page, not its place there.
        for (int i = first; i <= last; ++i) {
            if (std::strcmp(list[i], name) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(in(kMagicNames, 0, 56, "ID_MAGIC_HASTE"));
    EXPECT_TRUE(in(kMagicNames, 0, 56, "ID_MAGIC_FIREBALL1"));
    EXPECT_TRUE(in(kUpgradeNames, 0, 45, "ID_UPGRADE_HUMAN_WEAPON1"));
    EXPECT_TRUE(in(kUpgradeNames, 0, 45, "ID_UPGRADE_BOOTS_OF_SPEED"));
    EXPECT_TRUE(in(kAbilityNames, 0, 17, "ID_ABILITY_BERSERKER"));
    EXPECT_TRUE(in(kAbilityNames, 0, 17, "ID_ABILITY_MINE_TRAP"));
}

TEST(GameNames, CharacterIdsAndUnitFilesFollowTheSameGroups) {
    // One index means the same unit in both tables, so a row checks the two prefixes together.
    // Positions 36 to 38 and 79 to 90 fit no group and are listed singly further down.
    const struct {
        int first, last;
        const char* idPrefix;
        const char* filePrefix;  // nullptr: checked by name below
    } groups[] = {
        {0, 14, "ID_HUMAN_", "H_"},    {15, 28, "ID_DEVIL_", "D_"},
        {29, 35, "ID_HERO_", "Hero_"}, {39, 45, "ID_HERO_RESERVED_", "RESERVED"},
        {46, 61, "ID_HUMAN_", "H_"},   {62, 78, "ID_DEVIL_", "D_"},
        {91, 109, "ID_RPG_", "RPG_"},  {110, 111, "ID_RPG_", nullptr},
    };
    for (const auto& g : groups) {
        for (int i = g.first; i <= g.last; ++i) {
            EXPECT_THAT(kCharacterIdNames[i], StartsWith(g.idPrefix)) << i;
            if (g.filePrefix) {
                EXPECT_THAT(UnitFileTable[i], StartsWith(g.filePrefix)) << i;
            }
        }
    }
    // A row gives either the whole file name or just its prefix; the null one of the two is
    // skipped.
    const struct {
        int id;
        const char* idName;
        const char* file;  // nullptr: only the prefix is given
        const char* filePrefix;
    } named[] = {
        {0, "ID_HUMAN_PEASANT", "H_Peasant.vud", nullptr},
        {36, "ID_DEVIL_BAT", nullptr, "D_"},
        {37, "ID_HUMAN_FLYING_LIGHT", nullptr, "H_"},
        {38, "ID_DEVIL_SUMMON_BAT", nullptr, "D_"},
        {39, "ID_HERO_RESERVED_3", "RESERVED3.vud", nullptr},
        {45, "ID_HERO_RESERVED_9", "RESERVED9.vud", nullptr},
        {79, "ID_RESOURCE_STEEL", "Res_Steel.vud", nullptr},
        {80, "ID_HUMAN_BEACON", "H_Beacon.vud", nullptr},
        {81, "ID_DEVIL_BEACON", "D_Beacon.vud", nullptr},
        {82, "ID_RESOURCE_MANA", "Res_Mana.vud", nullptr},
        {83, "ID_RESOURCE_GOLD", "Res_Gold.vud", nullptr},
        {84, "ID_HUMAN_TELEPORT_PORTAL", nullptr, "Res_"},
        {85, "ID_NEUTRAL_PIG", "Neutral-Pig.vud", nullptr},
        {86, "ID_NEUTRAL_COCK", "Neutral-Cock.vud", nullptr},
        {87, "ID_NEUTRAL_SHEEP", "Neutral-Sheep.vud", nullptr},
        {88, "ID_NEUTRAL_RESERVEED_1", "df.vud", nullptr},
        {89, "ID_NEUTRAL_RESERVEED_2", "dd.vud", nullptr},
        {90, "ID_SPECIAL_DUMMY_FOG", "DUMMY_FOG.vud", nullptr},
    };
    for (const auto& n : named) {
        EXPECT_STREQ(kCharacterIdNames[n.id], n.idName) << n.id;
        if (n.file) {
            EXPECT_STREQ(UnitFileTable[n.id], n.file) << n.id;
        }
        if (n.filePrefix) {
            EXPECT_THAT(UnitFileTable[n.id], StartsWith(n.filePrefix)) << n.id;
        }
    }
    auto in = [](int first, int last, const char* name) {
        for (int i = first; i <= last; ++i) {
            if (std::strcmp(kCharacterIdNames[i], name) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(in(15, 28, "ID_DEVIL_ORC_FIGHTER"));
    EXPECT_TRUE(in(46, 61, "ID_HUMAN_FARM"));
    EXPECT_TRUE(in(62, 78, "ID_DEVIL_FORTRESS"));
    EXPECT_TRUE(in(91, 104, "ID_RPG_SKELETON"));
}

TEST(GameNames, UnitFileRowsAreTerminatedFileNames) {
    std::set<std::string> seen;
    for (int i = 0; i < kCharacterIdCount; ++i) {
        const char* row = UnitFileTable[i];
        // The terminator must be found before the row is read as a string, or the reading would
        // run on past the row.
        ASSERT_NE(std::memchr(row, 0, 100), nullptr) << i;
        const std::string name = row;
        // The last two ids, 110 and 111, have no file: their empty row is what code going through
        // the table tests for to skip them.
        if (i >= 110) {
            EXPECT_EQ(name, "") << i;
            continue;
        }
        EXPECT_GT(name.size(), 4u) << i;
        EXPECT_EQ(name.substr(name.size() - 4), ".vud") << i;
        // The first full stop is the one of the extension, so H_Peasant.vud, 13 characters long,
        // has it at 9.
        EXPECT_EQ(name.find('.'), name.size() - 4) << name;  // one full stop: the extension
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        // Two units with one file name would be read from and saved to the same file.
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    }
}

}  // namespace
}  // namespace vud::test
