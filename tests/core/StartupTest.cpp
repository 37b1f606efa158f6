// Start-up, New and saving everything at the end.

#include <cstring>

#include "CoreTestSupport.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "support/TableCounts.h"

namespace vud::test {
namespace {

using ::testing::ElementsAre;

// The tests lay out data files in a temporary folder, start the core, and then check the event
// log, the loaded values and the bytes written back. The core holds three things with a file each:
// the menu table, the magic table and the current unit's record. Startup fills them from the files
// or from defaults, NewData resets them after a question, and SaveAll writes those that changed
// and returns whether all went well. Files must be in place before the start, because that is when
// they are read.
class StartupTest : public TempFolderTest {};

MuaTable BoundMuaTable() {
    // The default table with its page counts filled in. It serves both as an input file and as the
    // bytes expected after New, so the counts have to equal those in the core's own table.
    MuaTable table;
    InitMuaTable(table);
    test::SetPageCounts(table);
    return table;
}

TEST_F(StartupTest, WithoutDataFilesRunsOnDefaultsAndSaveAllCreatesThem) {
    core_.Startup();

    // The missing unit file and the icon file are reported, but the two missing tables pass
    // without an event. The order of the events is part of the check.
    EXPECT_THAT(hooks_.events,
                ElementsAre(Missing(base_ + "H_Peasant.vud"), Title("H_Peasant.vud"), "bind pages",
                            "show first sheet", "icon file failure: MenuIcon.ure", "hand icons"));
    hooks_.events.clear();
    EXPECT_TRUE(core_.SaveAll());
    EXPECT_TRUE(fs::is_empty(dir_)) << "nothing was changed: an empty folder stays empty";
    // The base directory ends in a slash, so file names can be appended to it directly.
    EXPECT_EQ(core_.baseDirectory, dir_.string() + "/");
    EXPECT_EQ(core_.currentUnit, 0);
    EXPECT_EQ(core_.currentName, "H_Peasant");
    EXPECT_FALSE(core_.hasFileName);
    // The default name is "PEASANT"; the unit files written by these tests say "PEAS", which tells
    // the two sources apart.
    EXPECT_STREQ(core_.characterRecord->characterName, "PEASANT");

    // One changed field in each of the three is enough to make SaveAll write all three files.
    core_.menuTable->reserved[0] = 1;
    core_.muaTable->magicEntries[0].mana = 1;
    core_.characterRecord->powerGage = 1;
    core_.SaveAll();

    // SaveAll neither asks for a name nor sets the title, even though hasFileName was false. The
    // unit's file gets the unit's own name with a small ".vud", unlike the one SaveUnit composes.
    EXPECT_TRUE(hooks_.events.empty());
    EXPECT_EQ(fs::file_size("QovButton.wbx"), 56u + 512u);
    EXPECT_EQ(fs::file_size("H_Peasant.vud"), 692u);
    // The terms add up to 52 + 2680 + 5920 + 720 + 4032 = 13404 bytes.
    EXPECT_EQ(fs::file_size("QovMUA.jtp"), 52u + 40u * 67 + 40u * 148 + 40u * 18 + 36u * 112);
}

TEST_F(StartupTest, ReadsTheDataFilesAndHandsOverTheIcons) {
    MenuTable menu;
    InitMenuTable(menu);
    menu.buttonCount = 3;
    WriteBytes("QovButton.wbx", EncodeMenuFile(menu));
    MuaTable mua = BoundMuaTable();
    mua.upgradeEntries[5].castGold = 150;
    WriteBytes("QovMUA.jtp", EncodeMuaFile(mua));
    WriteUnit("H_Peasant.vud", Unit("PEAS"));
    WriteBytes("MenuIcon.ure", std::vector<std::uint8_t>(44));  // an icon file without icons

    core_.Startup();

    // With all files present neither a missing file nor an icon failure is logged, and "rebind
    // unit pages" comes first, an event that a start without files does not give.
    EXPECT_THAT(hooks_.events, ElementsAre("rebind unit pages", Title("H_Peasant.vud"),
                                           "bind pages", "show first sheet", "hand icons"));
    EXPECT_EQ(core_.menuTable->buttonCount, 3);
    EXPECT_EQ(core_.muaTable->upgradeEntries[5].castGold, 150);
    EXPECT_STREQ(core_.characterRecord->characterName, "PEAS");
    EXPECT_TRUE(core_.hasFileName);
}

TEST_F(StartupTest, NewThenSaveAllWritesDefaultsOverTheCurrentFiles) {
    MenuTable menu;
    InitMenuTable(menu);
    menu.buttonCount = 3;
    WriteBytes("QovButton.wbx", EncodeMenuFile(menu));
    MuaTable mua = BoundMuaTable();
    mua.magicEntries[2].mana = 25;
    WriteBytes("QovMUA.jtp", EncodeMuaFile(mua));
    // The button count, the mana and the grade are all set by hand before New, so a value that
    // survived the reset would show in the byte comparisons below.
    CharacterRecord footman = Unit("FOOT", 1);
    footman.numberOfGrade = 4;
    WriteUnit("H_Footman.vud", footman);
    StartAndClear();
    // Another unit than the first is made current, to show that New resets the record but does not
    // go back to unit 0.
    core_.SwitchUnit(1);
    hooks_.events.clear();

    // The queued answer confirms the question; without one the question counts as cancelled.
    hooks_.answers = {true};
    EXPECT_TRUE(core_.NewData());

    EXPECT_THAT(hooks_.events,
                ElementsAre("ask: 모든 데이터를 새로 만들까요? 저장하지 않은 변경은 사라집니다. "
                            "[새로 만들기 | 취소]",
                            "bind pages"));  // the title stays
    EXPECT_EQ(core_.currentUnit, 1);
    EXPECT_EQ(core_.currentName, "H_Footman");

    core_.SaveAll();

    MenuTable resetMenu;
    InitMenuTable(resetMenu);
    CharacterRecord resetRecord;
    InitCharacterRecord(resetRecord);
    // Whole files are compared, not single fields. The expected record is initialised without a
    // unit number, so the footman's file receives the plain defaults, its id included.
    EXPECT_EQ(ReadBytes("QovButton.wbx"), EncodeMenuFile(resetMenu));
    EXPECT_EQ(ReadBytes("QovMUA.jtp"), EncodeMuaFile(BoundMuaTable()));
    EXPECT_EQ(ReadBytes("H_Footman.vud"), EncodeUnitFile(resetRecord));
}

// New asks first; cancelling, the default, changes nothing.
TEST_F(StartupTest, NewCancelledChangesNothing) {
    WriteUnit("H_Peasant.vud", Unit("PEAS"));
    StartAndClear();
    core_.menuTable->buttonCount = 5;

    EXPECT_FALSE(core_.NewData());

    // The one event is the question itself; no pages are bound again.
    EXPECT_EQ(hooks_.events.size(), 1u);
    EXPECT_EQ(core_.menuTable->buttonCount, 5);
    EXPECT_STREQ(core_.characterRecord->characterName, "PEAS");
}

// The files that cannot be written are reported in one message, in the order of writing, and
// the others are still written. A folder in a file's place makes its save fail, whoever runs the
// test.
TEST_F(StartupTest, SaveAllWritesMenuThenMagicThenUnitAndGoesOnAfterAFailure) {
    const std::string menu = base_ + "QovButton.wbx";
    const std::string mua = base_ + "QovMUA.jtp";
    const std::string unit = base_ + "H_Peasant.vud";
    // Several failures share one message with their number, and the detail lists a path and a
    // reason for each, one per line. A single failure has its path in the message already, so the
    // detail is the reason alone.
    const struct {
        std::vector<std::string> blocked;
        std::vector<std::string> messages;
        std::string detail;
    } cases[] = {
        {{"QovButton.wbx", "QovMUA.jtp", "H_Peasant.vud"},
         {"message: 화일 3개를 저장하지 못했어요."},
         menu + ": is a folder\n" + mua + ": is a folder\n" + unit + ": is a folder"},
        {{"QovButton.wbx"}, {CannotSave(menu)}, "is a folder"},
        {{"QovMUA.jtp"}, {CannotSave(mua)}, "is a folder"},
        {{"H_Peasant.vud"}, {CannotSave(unit)}, "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages.front());
        for (const char* name : {"QovButton.wbx", "QovMUA.jtp", "H_Peasant.vud"}) {
            // Whatever the previous case left has to go, be it a written file or a blocking
            // folder, hence remove_all.
            fs::remove_all(name);
        }
        // A fresh core for each case keeps changes that could not be saved in the previous one
        // from being written in this one. The hooks have to point to it before it starts.
        EditorCore core(hooks_);
        hooks_.core = &core;
        core.Startup();
        core.menuTable->reserved[0] = 1;
        core.muaTable->magicEntries[0].mana = 1;
        core.characterRecord->powerGage = 1;
        // The folders are made after the start, so that they block the writing and play no part in
        // the reading.
        for (const auto& name : c.blocked) fs::create_directory(name);
        hooks_.events.clear();
        hooks_.details.clear();

        EXPECT_FALSE(core.SaveAll());

        EXPECT_EQ(hooks_.events, c.messages);
        EXPECT_EQ(hooks_.details, std::vector<std::string>{c.detail}) << "the message says why";
        for (const char* name : {"QovButton.wbx", "QovMUA.jtp", "H_Peasant.vud"}) {
            const bool blocked =
                std::find(c.blocked.begin(), c.blocked.end(), name) != c.blocked.end();
            EXPECT_EQ(fs::is_regular_file(name), !blocked) << name;
        }
    }
    // Each local core is destroyed at the end of its round, so the pointer in the hooks would be
    // left dangling without this.
    hooks_.core = &core_;
}

TEST_F(StartupTest, SaveAllLeavesTheRecordsIdAlone) {
    WriteUnit("H_Peasant.vud", Unit("PEAS"));
    StartAndClear();
    // The id differs from the number of the current unit, 0. It is also the change that makes
    // SaveAll write the record at all.
    core_.characterRecord->characterId = 42;

    EXPECT_TRUE(core_.SaveAll());

    EXPECT_EQ(core_.characterRecord->characterId, 42);
    EXPECT_EQ(ReadUnit("H_Peasant.vud").characterId, 42);
}

}  // namespace
}  // namespace vud::test
