// Unit switching: which file the record is saved into and loaded from, and what the user sees.

#include <algorithm>
#include <cstring>

#include "CoreTestSupport.h"
#include "core/GameNames.h"

namespace vud::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UnitSwitching : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
    }
    std::string name() const { return core_.characterRecord->characterName; }
};

TEST_F(UnitSwitching, ChoosingTheCurrentUnitSavesAndLoadsNothing) {
    StartAndClear();
    const auto before = ReadBytes("H_Peasant.vud");
    std::strcpy(core_.characterRecord->characterName, "EDITED");

    core_.SwitchUnit(0);

    EXPECT_THAT(hooks_.events, IsEmpty());
    EXPECT_EQ(ReadBytes("H_Peasant.vud"), before);
    EXPECT_EQ(name(), "EDITED");
}

TEST_F(UnitSwitching, SavesThePreviousUnitUnderItsOwnIdAndLoadsTheNext) {
    WriteUnit("H_Footman.vud", Unit("FOOT", 1));
    StartAndClear();
    std::strcpy(core_.characterRecord->characterName, "EDITED");
    core_.characterRecord->characterId = 1;  // the Common page stores the new ID first

    core_.SwitchUnit(1);

    const CharacterRecord saved = ReadUnit("H_Peasant.vud");
    EXPECT_EQ(saved.characterId, 0);
    EXPECT_STREQ(saved.characterName, "EDITED");
    EXPECT_EQ(name(), "FOOT");
    EXPECT_EQ(core_.characterRecord->characterId, 1);
    EXPECT_EQ(core_.currentUnit, 1);
    EXPECT_EQ(core_.currentName, "H_Footman");
    EXPECT_TRUE(core_.hasFileName);
    EXPECT_THAT(hooks_.events, ElementsAre("rebind unit pages", Title("H_Footman.vud")));
}

TEST_F(UnitSwitching, AnOlderVersionIsAnnouncedBeforeItIsRead) {
    CharacterRecord old = Unit("OLDIMP", 15);
    old.grades[0].armorClass[0] = 9;
    WriteBytes("D_Imp.vud", OldUnitImage(old));
    StartAndClear();
    core_.characterRecord->load = 7;
    core_.characterRecord->grades[0].armorClass[1] = 5;
    std::string nameWhenAnnounced;
    hooks_.onMessage = [&](const std::string&) { nameWhenAnnounced = name(); };

    core_.SwitchUnit(15);

    EXPECT_THAT(hooks_.events,
                ElementsAre("message: 한단계 아래버젼", "rebind unit pages", Title("D_Imp.vud")));
    EXPECT_EQ(nameWhenAnnounced, "PEAS");
    EXPECT_EQ(name(), "OLDIMP");
    EXPECT_EQ(core_.characterRecord->load, 1);  // the older layout has no load
    EXPECT_EQ(core_.characterRecord->grades[0].armorClass[0], 9);
    EXPECT_EQ(core_.characterRecord->grades[0].armorClass[1], 0);
}

// A unit without a file: the record keeps the previous unit's content under the new ID, and the
// next switch writes it into the new unit's file (a unit copied). A file that is there but
// cannot be read is said so, with the reason, and is replaced that way only when the user says
// so; no, the default, leaves it as it is and the switch goes on.
TEST_F(UnitSwitching, AMissingOrUnreadableFileKeepsTheRecord) {
    auto withVersion = [](int version) {
        auto bytes = EncodeUnitFile(Unit("FOOT", 1));
        bytes[32] = static_cast<std::uint8_t>(version);
        return bytes;
    };
    const std::string unit = base_ + "H_Footman.vud";
    const struct {
        const char* why;
        std::optional<std::vector<std::uint8_t>> file;
        std::string reason;  // empty: missing
    } cases[] = {
        {"missing", std::nullopt, ""},
        {"version 4", withVersion(4), "unknown version 4"},
        {"version 7", withVersion(7), "unknown version 7"},
        {"too short for a version", std::vector<std::uint8_t>(34, 0),
         "the file is too short to hold a version (34 bytes)"},
        {"empty", std::vector<std::uint8_t>(), "the file is too short to hold a version (0 bytes)"},
    };
    for (const auto& c : cases) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (replace ? ", replaced" : ", kept"));
            if (!c.file && !replace) continue;
            fs::remove("H_Footman.vud");
            if (c.file) WriteBytes("H_Footman.vud", *c.file);
            EditorCore core(hooks_);
            hooks_.core = &core;
            core.Startup();
            hooks_.events.clear();
            hooks_.details.clear();

            core.SwitchUnit(1);

            if (c.file) {
                EXPECT_THAT(hooks_.events,
                            ElementsAre("message: \"" + unit + "\" 화일을 읽을 수 없어요.",
                                        Title("H_Footman.vud")));
                EXPECT_THAT(hooks_.details, ElementsAre(c.reason));
            } else {
                EXPECT_THAT(hooks_.events, ElementsAre(Missing(unit), Title("H_Footman.vud")));
            }
            EXPECT_STREQ(core.characterRecord->characterName, "PEAS");
            EXPECT_EQ(core.characterRecord->characterId, 1);
            EXPECT_EQ(core.currentName, "H_Footman");
            EXPECT_TRUE(core.hasFileName);  // kept from unit 0

            hooks_.events.clear();
            hooks_.answers = {replace};
            core.SwitchUnit(0);
            EXPECT_EQ(core.currentUnit, 0);
            if (c.file) {
                ASSERT_FALSE(hooks_.events.empty());
                EXPECT_EQ(hooks_.events[0], "ask: \"" + unit +
                                                "\" 화일은 읽을 수 없는 화일이에요.\n"
                                                "지금 보이는 데이터로 바꿀까요?\n(" +
                                                c.reason + ") [바꾸기 | 그대로 두기]");
            }
            if (c.file && !replace) {
                EXPECT_EQ(ReadBytes("H_Footman.vud"), *c.file);
            } else {
                const CharacterRecord copied = ReadUnit("H_Footman.vud");
                EXPECT_STREQ(copied.characterName, "PEAS");
                EXPECT_EQ(copied.characterId, 1);
            }
        }
    }
    hooks_.core = &core_;
}

TEST_F(UnitSwitching, AnEmptyTableRowPointsAtTheBaseDirectory) {
    StartAndClear();
    std::strcpy(core_.characterRecord->characterName, "EDITED");

    core_.SwitchUnit(110);

    EXPECT_STREQ(ReadUnit("H_Peasant.vud").characterName, "EDITED");
    EXPECT_THAT(hooks_.events, ElementsAre(Missing(base_), Title("")));
    EXPECT_EQ(core_.currentName, "");

    hooks_.events.clear();
    core_.SaveAll();
    EXPECT_THAT(hooks_.events, ElementsAre(CannotSave(base_)));
    EXPECT_FALSE(fs::exists("QovButton.wbx")) << "tables without a change are not written";
    EXPECT_FALSE(fs::exists("QovMUA.jtp"));

    hooks_.events.clear();
    core_.SwitchUnit(0);
    EXPECT_THAT(hooks_.events,
                ElementsAre(CannotSave(base_), "rebind unit pages", Title("H_Peasant.vud")));
    EXPECT_EQ(name(), "EDITED");
}

// A unit file whose name differs from the table's only in letter case is the unit's file: it is
// loaded, and saved in place instead of beside a second file of the table's spelling. An exact
// match wins over the other spellings.
TEST_F(UnitSwitching, UnitFilesAreFoundWhateverTheirLetterCase) {
    fs::rename("H_Peasant.vud", "h_peasant.VUD");
    WriteUnit("H_Footman.Vud", Unit("FOOT", 1));
    WriteUnit("H_ARCHER.VUD", Unit("OTHER", 2));
    WriteUnit("H_Archer.vud", Unit("ARCHER", 2));
    core_.Startup();
    EXPECT_EQ(name(), "PEAS");
    EXPECT_TRUE(core_.hasFileName);
    hooks_.events.clear();

    core_.SwitchUnit(1);
    EXPECT_THAT(hooks_.events, ElementsAre("rebind unit pages", Title("H_Footman.vud")));
    EXPECT_EQ(name(), "FOOT");
    std::strcpy(core_.characterRecord->characterName, "EDITED");

    core_.SwitchUnit(2);
    EXPECT_EQ(name(), "ARCHER");
    EXPECT_STREQ(ReadUnit("H_Footman.Vud").characterName, "EDITED");
    EXPECT_FALSE(fs::exists("H_Footman.vud")) << "no second file in the table's spelling";
    EXPECT_STREQ(ReadUnit("H_ARCHER.VUD").characterName, "OTHER");

    core_.SwitchUnit(0);
    std::strcpy(core_.characterRecord->characterName, "LAST");
    EXPECT_TRUE(core_.SaveAll());
    EXPECT_STREQ(ReadUnit("h_peasant.VUD").characterName, "LAST");
    EXPECT_FALSE(fs::exists("H_Peasant.vud"));
    EXPECT_EQ(
        std::count(hooks_.events.begin(), hooks_.events.end(), Missing(base_ + "H_Footman.vud")),
        0);
}

// When the current unit cannot be saved, the switch does not happen: the record keeps the unit
// and its edits, the failure is reported once with its reason, and nothing else changes.
TEST_F(UnitSwitching, AFailedSaveKeepsTheCurrentUnitAndItsEdits) {
    WriteUnit("H_Footman.vud", Unit("FOOT", 1));
    StartAndClear();
    std::strcpy(core_.characterRecord->characterName, "EDITED");
    fs::remove("H_Peasant.vud");
    fs::create_directory("H_Peasant.vud");   // a folder where the file should go
    core_.characterRecord->characterId = 1;  // the Common page stores the new ID first

    core_.SwitchUnit(1);

    EXPECT_THAT(hooks_.events, ElementsAre(CannotSave(base_ + "H_Peasant.vud")));
    EXPECT_THAT(hooks_.details, ElementsAre("is a folder"));
    EXPECT_EQ(core_.currentUnit, 0);
    EXPECT_EQ(core_.characterRecord->characterId, 0);
    EXPECT_EQ(core_.currentName, "H_Peasant");
    EXPECT_EQ(name(), "EDITED");
    EXPECT_STREQ(ReadUnit("H_Footman.vud").characterName, "FOOT");

    // Once the file can be written, the same switch goes through.
    fs::remove("H_Peasant.vud");
    hooks_.events.clear();
    core_.SwitchUnit(1);
    EXPECT_EQ(core_.currentUnit, 1);
    EXPECT_STREQ(ReadUnit("H_Peasant.vud").characterName, "EDITED");
    EXPECT_THAT(hooks_.events, ElementsAre("rebind unit pages", Title("H_Footman.vud")));
}

TEST_F(UnitSwitching, IdsOutsideTheListAreIgnored) {
    StartAndClear();
    for (std::int32_t index : {-1, kCharacterIdCount, 1000}) {
        core_.SwitchUnit(index);
        EXPECT_EQ(core_.currentUnit, 0);
    }
    EXPECT_THAT(hooks_.events, IsEmpty());
}

}  // namespace
}  // namespace vud::test
