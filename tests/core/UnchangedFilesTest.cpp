// A file is written only when the data the editor holds for it differs from what it read from
// it; what a reader worked around is told once; files changed by another program since they
// were read are not overwritten without asking.

#include <chrono>
#include <cstring>
#include <map>

#include "CoreTestSupport.h"
#include "core/Backups.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "support/TableCounts.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UnchangedFiles : public TempFolderTest {
protected:
    // A complete folder: the two tables with the pages' counts, three units, an icon file.
    void WriteFolder() {
        MenuTable menu;
        InitMenuTable(menu);
        menu.buttonCount = 3;
        WriteBytes("QovButton.wbx", EncodeMenuFile(menu));
        MuaTable mua;
        InitMuaTable(mua);
        test::SetPageCounts(mua);
        WriteBytes("QovMUA.jtp", EncodeMuaFile(mua));
        WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
        WriteUnit("H_Footman.vud", Unit("FOOT", 1));
        WriteUnit("H_Archer.vud", Unit("ARCH", 2));
        WriteBytes("MenuIcon.ure", std::vector<std::uint8_t>(44));
    }

    FolderSnapshot Snapshot(bool age = false) const { return SnapshotOf(dir_, age); }

    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& e : hooks_.events)
            if (e.rfind("message: ", 0) == 0) messages.push_back(e);
        return messages;
    }
};

TEST_F(UnchangedFiles, AFolderOpenedSwitchedThroughAndClosedIsNotWritten) {
    WriteFolder();
    const auto before = Snapshot(/*age=*/true);

    core_.Startup();
    for (const int unit : {1, 2, 1, 0}) core_.SwitchUnit(unit);
    EXPECT_TRUE(core_.SaveAll());
    core_.SaveUnit();

    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(fs::exists(kBackupFolderName));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// An edit is written once; the next switch or close finds nothing more to write.
TEST_F(UnchangedFiles, AnEditIsWrittenOnceAndAnEditUndoneByHandIsNotWritten) {
    WriteFolder();
    Snapshot(/*age=*/true);
    StartAndClear();
    core_.characterRecord->powerGage = 9;
    core_.SaveUnit();
    const auto written = fs::last_write_time("H_Peasant.vud");
    EXPECT_EQ(ReadUnit("H_Peasant.vud").powerGage, 9);

    core_.SwitchUnit(1);
    core_.characterRecord->powerGage = 4;
    core_.characterRecord->powerGage = 0;  // back to what the file holds
    core_.SwitchUnit(0);
    EXPECT_TRUE(core_.SaveAll());

    EXPECT_EQ(fs::last_write_time("H_Peasant.vud"), written);
    EXPECT_EQ(ReadBytes("H_Footman.vud"), EncodeUnitFile(Unit("FOOT", 1)));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

// Files the readers had to work around are reported once when loaded, each problem in the
// report's words and what saving will write, and are left as they are while nothing changes.
TEST_F(UnchangedFiles, DamagedFilesAreReportedOnceAndLeftAlone) {
    const struct {
        const char* input;  // tests/inputs/<kind>/<input>
        const char* kind;
        const char* asName;
        std::vector<std::string> lines;
    } cases[] = {
        {"open-close-menu-buttoncount-0-with-48-records.wbx",
         "wbx",
         "QovButton.wbx",
         {"buttonCount is 0; set to 1", "24576 bytes after the end of the data, from byte 56",
          "Saving this file will write 1 button."}},
        {"open-close-menu-1200-buttons.wbx",
         "wbx",
         "QovButton.wbx",
         {"buttonCount is 1200, above the capacity of 1000",
          "Saving this file will write 1000 buttons."}},
        {"open-close-menu-version-1-no-header.wbx",
         "wbx",
         "QovButton.wbx",
         {"unknown version 0; read with the version 2 layout"}},
        {"open-close-mua-counts-70-150-20-115.jtp",
         "jtp",
         "QovMUA.jtp",
         {"magicCount is 70, but the Magic page lists 67",
          "objectTypeCount is 115, but the Object Type page lists 112",
          "Saving this file will write 67 magic, 148 upgrade, 18 ability and 112 object-type "
          "entries."}},
        {"open-close-mua-version-7.jtp",
         "jtp",
         "QovMUA.jtp",
         {"unknown version 7; read with the older layout"}},
        {"open-close-unit-40-grades.vud",
         "vud",
         "H_Peasant.vud",
         {"numberOfGrade is 40, above the capacity of 30",
          "Saving this file will write 30 grades"}},
        {"open-close-unit-64-bytes-after-record.vud",
         "vud",
         "H_Peasant.vud",
         {"64 bytes after the end of the data, from byte 1544"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        WriteFolder();
        fs::copy_file(TestInput(c.kind, c.input), c.asName, fs::copy_options::overwrite_existing);
        const auto before = Snapshot(/*age=*/true);
        EditorCore core(hooks_);
        hooks_.core = &core;
        hooks_.events.clear();
        hooks_.details.clear();

        core.Startup();
        core.SwitchUnit(1);
        core.SwitchUnit(0);  // loaded again: not told again
        EXPECT_TRUE(core.SaveAll());

        const std::string message = "message: \"" + base_ + c.asName + "\" 화일에 문제가 있어요.";
        EXPECT_THAT(Messages(), ElementsAre(message));
        const auto at = std::find(hooks_.events.begin(), hooks_.events.end(), message);
        ASSERT_NE(at, hooks_.events.end());
        const std::string detail = hooks_.details[0];
        for (const auto& line : c.lines) EXPECT_THAT(detail, HasSubstr(line));
        EXPECT_EQ(detail.substr(detail.rfind('\n') + 1, 28), "Saving this file will write ")
            << detail;
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(fs::exists(kBackupFolderName));
    }
    hooks_.core = &core_;
}

// A unit file whose characterId is not its row is reported and held under its row, which a save
// of an edit then writes.
TEST_F(UnchangedFiles, AUnitFileOfAnotherIdIsReportedAndKeptUnderItsRow) {
    WriteFolder();
    WriteUnit("H_Footman.vud", Unit("FOOT", 7));
    const auto before = ReadBytes("H_Footman.vud");
    StartAndClear();

    core_.SwitchUnit(1);
    EXPECT_EQ(core_.characterRecord->characterId, 1);
    ASSERT_EQ(hooks_.details.size(), 1u);
    EXPECT_EQ(hooks_.details[0],
              "characterId: 7 (ID_HUMAN_BALLISTA), but the unit file table gives this file to 1 "
              "(ID_HUMAN_FOOTMAN)\nSaving this file will write 1 grade, 1 level, 1 command entry "
              "and 1 sub-menu entry.");
    core_.SwitchUnit(0);
    EXPECT_EQ(ReadBytes("H_Footman.vud"), before);

    core_.SwitchUnit(1);
    core_.characterRecord->powerGage = 3;
    core_.SwitchUnit(0);
    EXPECT_EQ(ReadUnit("H_Footman.vud").characterId, 1);
}

// A loaded unit starts from a reset record: nothing of the unit shown before stays in the grades,
// levels and list entries its file does not hold.
TEST_F(UnchangedFiles, ALoadedUnitKeepsNothingOfThePreviousOne) {
    WriteFolder();
    CharacterRecord archer = Unit("ARCH", 2);
    archer.numberOfGrade = 4;
    archer.grades[3].hitPoint = 703;
    std::strcpy(archer.grades[3].imageFile, "Sprite/H_Archer_4.spr");
    archer.subMenuCount = 2;
    archer.subMenuButtonIndex[0] = 17;
    WriteUnit("H_Archer.vud", archer);
    CharacterRecord footman = Unit("FOOT", 1);
    footman.numberOfGrade = 3;
    footman.subMenuCount = 0;
    WriteUnit("H_Footman.vud", footman);
    StartAndClear();

    core_.SwitchUnit(2);
    core_.SwitchUnit(1);

    CharacterRecord reset;
    InitCharacterRecord(reset);
    const CharacterRecord& shown = *core_.characterRecord;
    EXPECT_EQ(std::memcmp(&shown.grades[3], &reset.grades[3], sizeof(GradeRecord)), 0);
    EXPECT_EQ(shown.subMenuButtonIndex[0], 0);
    core_.characterRecord->numberOfGrade = 4;
    core_.SwitchUnit(0);
    EXPECT_EQ(ReadUnit("H_Footman.vud").grades[3].hitPoint, 0);
}

// Two editors on one folder: the second to save merges, field by field, with what the first
// saved. Different fields: every change is kept, nothing is asked, and the second editor takes the
// first's changes; the same field changed to different values: the user chooses (the editor's
// own value by default), and the file as the first left it stays in the backups.
TEST_F(UnchangedFiles, SavingOverAFileChangedOnDiskMergesFieldByField) {
    const struct {
        const char* what;
        std::int32_t theirPowerGage;  // what the other editor saved; 0: unchanged
        std::vector<bool> choices;
        std::int32_t savedPowerGage;
    } cases[] = {
        {"different fields", 0, {}, 5},
        {"the same field, mine kept", 6, {}, 5},
        {"the same field, theirs chosen", 6, {true}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        WriteFolder();
        EditorCore mine(hooks_), theirs(hooks_);
        hooks_.core = &theirs;
        theirs.Startup();
        hooks_.core = &mine;
        mine.Startup();
        mine.characterRecord->powerGage = 5;
        mine.menuTable->buttons[1].gold = 22;
        theirs.characterRecord->load = 7;
        if (c.theirPowerGage) theirs.characterRecord->powerGage = c.theirPowerGage;
        theirs.menuTable->buttons[0].gold = 11;
        ASSERT_TRUE(theirs.SaveAll());
        const auto theirUnit = ReadBytes("H_Peasant.vud");
        // Later than the first editor's reading, however coarse the clock of the file system.
        for (const char* name : {"H_Peasant.vud", "QovButton.wbx"})
            fs::last_write_time(name, fs::file_time_type::clock::now() + std::chrono::hours(1));
        hooks_.events.clear();
        hooks_.conflictChoices = c.choices;

        EXPECT_TRUE(mine.SaveAll());

        EXPECT_EQ(std::count_if(hooks_.events.begin(), hooks_.events.end(),
                                [](const std::string& e) { return e.rfind("ask:", 0) == 0; }),
                  0);
        const CharacterRecord unit = ReadUnit("H_Peasant.vud");
        EXPECT_EQ(unit.load, 7);
        EXPECT_EQ(unit.powerGage, c.savedPowerGage);
        EXPECT_EQ(mine.characterRecord->load, 7) << "the editor took the other's change";
        MenuTable menu;
        InitMenuTable(menu);
        MenuFormat().ReadFile("QovButton.wbx", menu);
        EXPECT_EQ(menu.buttons[0].gold, 11);
        EXPECT_EQ(menu.buttons[1].gold, 22);
        if (c.theirPowerGage) {
            ASSERT_EQ(hooks_.conflicts.size(), 1u);
            const EditorHooks::Conflict& conflict = hooks_.conflicts.front();
            EXPECT_EQ(conflict.file, "H_Peasant.vud");
            EXPECT_EQ(conflict.field, "Power Gage");
            EXPECT_EQ(conflict.mine, "5");
            EXPECT_EQ(conflict.theirs, "6");
            // The file as the other editor left it is in the backups.
            bool kept = false;
            for (const auto& e : fs::directory_iterator(mine.backups.RunFolder()))
                kept |= ReadBytes(e.path()) == theirUnit;
            EXPECT_TRUE(kept);
        } else {
            EXPECT_TRUE(hooks_.conflicts.empty());
        }
        hooks_.conflicts.clear();
    }
    hooks_.core = &core_;
}

// The fixed files are found in any letter case and written where they are.
TEST_F(UnchangedFiles, TablesAndIconsAreFoundWhateverTheirLetterCase) {
    MenuTable menu;
    InitMenuTable(menu);
    menu.buttonCount = 3;
    WriteBytes("QOVBUTTON.WBX", EncodeMenuFile(menu));
    MuaTable mua;
    InitMuaTable(mua);
    mua.magicCount = 67;
    mua.magicEntries[4].mana = 12;
    WriteBytes("qovmua.JTP", EncodeMuaFile(mua));
    WriteBytes("menuicon.ure", std::vector<std::uint8_t>(44));
    StartAndClear();
    EXPECT_EQ(core_.menuTable->buttonCount, 3);
    EXPECT_EQ(core_.muaTable->magicEntries[4].mana, 12);
    EXPECT_EQ(hooks_.events.size(), 0u) << "the icon file was found";

    core_.menuTable->buttons[2].gold = 40;
    core_.muaTable->magicEntries[4].mana = 13;
    EXPECT_TRUE(core_.SaveAll());
    EXPECT_FALSE(fs::exists("QovButton.wbx"));
    EXPECT_FALSE(fs::exists("QovMUA.jtp"));
    EXPECT_EQ(ReadBytes("QOVBUTTON.WBX"), EncodeMenuFile(*core_.menuTable));
    EXPECT_EQ(ReadBytes("qovmua.JTP"), EncodeMuaFile(*core_.muaTable));
}

// What a save killed part-way left behind is removed at the next start, once a minute old; other
// files are not touched.
TEST_F(UnchangedFiles, StaleTemporaryFilesAreRemovedAtStart) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : {".vudtool.tmp-0a1b2c3d", ".vudtool.tmp-fresh123",
                             ".vudtool.tmp-toolongname", ".vudtool.tmp-ABCDEFGH"}) {
        WriteBytes(name, {1});
        if (std::string(name) != ".vudtool.tmp-fresh123") fs::last_write_time(name, old);
    }
    core_.Startup();
    EXPECT_FALSE(fs::exists(".vudtool.tmp-0a1b2c3d"));
    EXPECT_TRUE(fs::exists(".vudtool.tmp-fresh123"));
    EXPECT_TRUE(fs::exists(".vudtool.tmp-toolongname"));
    EXPECT_TRUE(fs::exists(".vudtool.tmp-ABCDEFGH"));
}

}  // namespace
}  // namespace vud::test
