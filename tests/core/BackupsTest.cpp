// Backups: the first time in a run that the editor replaces a data file, the old file is copied
// into the run's folder under .vudtool-backup first; a copy that cannot be made stops that save.

#include <chrono>
#include <cstring>

#include "CoreTestSupport.h"
#include "core/Backups.h"
#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"

namespace vud::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace std::string_literals;

const std::string kRun = "20240102-030405";

class BackupsTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        core_.backups = RunBackups([] { return kRun; });
    }
    fs::path RunFolder() const { return dir_ / kBackupFolderName / kRun; }
    std::vector<std::string> Backups() const {
        std::vector<std::string> names;
        if (!fs::exists(RunFolder())) return names;
        for (const auto& entry : fs::directory_iterator(RunFolder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> RunFolders() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / kBackupFolderName)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BackupsTest, EachReplacedFileIsCopiedOnceBeforeItsFirstReplacement) {
    WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
    WriteUnit("H_Footman.vud", Unit("FOOT", 1));
    MenuTable menu;
    InitMenuTable(menu);
    menu.buttonCount = 3;
    ASSERT_TRUE(MenuFormat().WriteFile("QovButton.wbx", menu).ok);
    const auto peasant = ReadBytes("H_Peasant.vud");
    const auto footman = ReadBytes("H_Footman.vud");
    const auto menuBytes = ReadBytes("QovButton.wbx");
    StartAndClear();
    EXPECT_FALSE(fs::exists(kBackupFolderName)) << "no folder before a file is replaced";

    std::strcpy(core_.characterRecord->characterName, "FIRST");
    core_.SwitchUnit(1);  // replaces H_Peasant.vud
    std::strcpy(core_.characterRecord->characterName, "SECOND");
    core_.SwitchUnit(0);  // replaces H_Footman.vud
    std::strcpy(core_.characterRecord->characterName, "THIRD");
    core_.SaveUnit();  // replaces H_Peasant.vud again: the first old state stays in the backup
    core_.menuTable->buttons[0].gold = 5;
    core_.muaTable->magicEntries[0].mana = 5;
    EXPECT_TRUE(core_.SaveAll());  // QovMUA.jtp is new: nothing to copy

    EXPECT_THAT(Backups(), ElementsAre("H_Footman.vud", "H_Peasant.vud", "QovButton.wbx"));
    EXPECT_EQ(ReadBytes(RunFolder() / "H_Peasant.vud"), peasant);
    EXPECT_EQ(ReadBytes(RunFolder() / "H_Footman.vud"), footman);
    EXPECT_EQ(ReadBytes(RunFolder() / "QovButton.wbx"), menuBytes);
    EXPECT_STREQ(ReadUnit("H_Peasant.vud").characterName, "THIRD");
    EXPECT_THAT(hooks_.details, IsEmpty());
}

TEST_F(BackupsTest, NothingIsCopiedWhenNoFileIsReplaced) {
    core_.Startup();
    core_.muaTable->magicEntries[0].mana = 5;
    EXPECT_TRUE(core_.SaveAll());
    EXPECT_TRUE(fs::exists("QovMUA.jtp"));
    EXPECT_FALSE(fs::exists(kBackupFolderName));
}

// Only the newest run folders are kept, this run's among them; other entries are left alone.
TEST_F(BackupsTest, TheNewestTwentyRunFoldersAreKept) {
    fs::create_directories(fs::path(kBackupFolderName) / "notes");
    WriteBytes(fs::path(kBackupFolderName) / "readme.txt", {'x'});
    std::vector<std::string> older;
    for (int day = 1; day <= 25; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "202312%02d-120000", day);
        older.push_back(name);
        fs::create_directories(fs::path(kBackupFolderName) / name);
        WriteBytes(fs::path(kBackupFolderName) / name / "H_Peasant.vud", {1, 2, 3});
    }
    // A folder named for a later time (a clock set wrong) does not push this run's folder out.
    fs::create_directories(fs::path(kBackupFolderName) / "20990101-000000");
    WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
    StartAndClear();
    core_.characterRecord->powerGage = 7;

    EXPECT_TRUE(core_.SaveAll());

    std::vector<std::string> expected(older.end() - 18, older.end());
    expected.push_back(kRun);
    expected.push_back("20990101-000000");
    expected.push_back("notes");
    expected.push_back("readme.txt");
    EXPECT_EQ(RunFolders(), expected);
    EXPECT_THAT(Backups(), ElementsAre("H_Peasant.vud"));
}

// Two runs started in the same second keep their copies apart.
TEST_F(BackupsTest, ASecondRunInTheSameSecondGetsItsOwnFolder) {
    WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
    StartAndClear();
    core_.characterRecord->powerGage = 7;
    EXPECT_TRUE(core_.SaveAll());
    {
        EditorCore second(hooks_);
        second.backups = RunBackups([] { return kRun; });
        hooks_.core = &second;
        second.Startup();
        second.characterRecord->powerGage = 8;
        EXPECT_TRUE(second.SaveAll());
        hooks_.core = &core_;
    }
    EXPECT_THAT(RunFolders(), ElementsAre(kRun, kRun + "-002"));
}

// Runs made within one second are numbered so that their names sort: the oldest go first, also
// among folders that an older editor named without leading zeros (-2 ... -25).
TEST_F(BackupsTest, RunsWithinOneSecondArePrunedOldestFirst) {
    const fs::path folder = kBackupFolderName;
    fs::create_directories(folder / kRun);
    for (int n = 2; n <= 25; ++n)
        fs::create_directories(folder / (kRun + ("-" + std::to_string(n))));
    WriteUnit("H_Peasant.vud", Unit("PEAS", 0));

    std::vector<std::string> kept;
    for (int n = 21; n <= 25; ++n) kept.push_back(kRun + ("-" + std::to_string(n)));
    for (int run = 0; run < 15; ++run) {
        RunBackups backups([] { return kRun; });
        backups.SetBaseDirectory(base_);
        std::string reason;
        ASSERT_TRUE(backups.BeforeReplacing(base_ + "H_Peasant.vud", &reason)) << reason;
        kept.push_back(backups.RunFolder().filename().string());
    }
    EXPECT_EQ(kept[5], kRun + "-026"s);
    EXPECT_EQ(kept.back(), kRun + "-040"s);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(RunFolders(), kept);
}

// A save killed while it wrote a backup copy leaves a temporary file in its run folder; the next
// run folder made removes those a minute old, in every run folder, and keeps the rest.
TEST_F(BackupsTest, StaleTemporariesInRunFoldersAreRemoved) {
    const fs::path older = fs::path(kBackupFolderName) / "20231201-120000";
    const fs::path killed = fs::path(kBackupFolderName) / "20231202-120000-002";
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    const fs::path stale[] = {older / ".vudtool.tmp-0a1b2c3d", killed / ".vudtool.tmp-zz99zz99"};
    const fs::path keptFiles[] = {
        older / ".vudtool.tmp-fresh123",  // a save of another editor under way
        older / "H_Peasant.vud",          // a backup copy
        killed / ".vudtool.tmp-notmine",  // no temporary's name
        fs::path(kBackupFolderName) / ".vudtool.tmp-00000000",  // not in a run folder
    };
    fs::create_directories(older);
    fs::create_directories(killed);
    for (const fs::path& file : stale) {
        WriteBytes(file, {1});
        fs::last_write_time(file, old);
    }
    for (const fs::path& file : keptFiles) {
        WriteBytes(file, {1});
        if (file.filename() != ".vudtool.tmp-fresh123") fs::last_write_time(file, old);
    }
    WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
    StartAndClear();
    core_.characterRecord->powerGage = 7;

    EXPECT_TRUE(core_.SaveAll());

    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : keptFiles) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_THAT(Backups(), ElementsAre("H_Peasant.vud"));
}

// A copy that cannot be made is said with its reason, and the save asks whether to go on
// without one; cancelling, the default, leaves the file as it is, and a unit switch waiting for
// that save does not happen. Saving without a copy holds for the rest of the run.
TEST_F(BackupsTest, ACopyThatCannotBeMadeAsksAndCancelStopsTheSave) {
    WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
    WriteUnit("H_Footman.vud", Unit("FOOT", 1));
    MenuTable menu;
    InitMenuTable(menu);
    ASSERT_TRUE(MenuFormat().WriteFile("QovButton.wbx", menu).ok);
    const auto peasant = ReadBytes("H_Peasant.vud");
    StartAndClear();
    WriteBytes(kBackupFolderName, {'x'});  // a file where the backup folder should go
    std::strcpy(core_.characterRecord->characterName, "EDITED");
    core_.menuTable->buttons[0].gold = 5;

    core_.SwitchUnit(1);
    core_.SaveUnit();
    EXPECT_EQ(ReadBytes("H_Peasant.vud"), peasant);
    EXPECT_EQ(core_.currentUnit, 0);
    EXPECT_STREQ(core_.characterRecord->characterName, "EDITED");
    const std::string unit = base_ + "H_Peasant.vud";
    ASSERT_EQ(hooks_.events.size(), 3u);
    for (const std::size_t i : {0u, 1u}) {
        EXPECT_EQ(hooks_.events[i].rfind("ask: \"" + unit + "\" 화일의 백업을 만들 수 없어요.", 0),
                  0u)
            << hooks_.events[i];
        EXPECT_NE(hooks_.events[i].find("Not a directory"), std::string::npos);
        EXPECT_NE(hooks_.events[i].find("[백업 없이 저장 | 취소]"), std::string::npos);
    }
    EXPECT_EQ(hooks_.events[2], Title("H_Peasant.vud"));

    // Saving without a copy: once asked, every file of the run is saved.
    hooks_.events.clear();
    hooks_.answers = {true};
    EXPECT_TRUE(core_.SaveAll());
    EXPECT_EQ(hooks_.events.size(), 1u);
    EXPECT_STREQ(ReadUnit("H_Peasant.vud").characterName, "EDITED");
    EXPECT_EQ(ReadBytes("QovButton.wbx"), EncodeMenuFile(*core_.menuTable));
}

TEST(BackupStamp, LocalTimeHasTheRunFolderForm) {
    const std::string stamp = LocalTimeStamp();
    ASSERT_EQ(stamp.size(), 15u) << stamp;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        if (i == 8) {
            EXPECT_EQ(stamp[i], '-');
        } else {
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
        }
    }
}

}  // namespace
}  // namespace vud::test
