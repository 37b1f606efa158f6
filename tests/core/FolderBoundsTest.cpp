// A data folder prepared by someone else: links that lead out of it or to nothing are told and
// never written through, a folder where a file should be is named and does not hold the editor,
// and many files that cannot be saved, or that changed on disk, make one question or message.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "CoreTestSupport.h"
#include "core/GameNames.h"
#include "data/MenuFile.h"

namespace vud::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string LinkOut(const std::string& path) {
    return "message: \"" + path +
           "\" 화일은 폴더 밖이나 없는 곳을 가리키는 링크예요. 저장하기 전에 " + "물어볼게요.";
}

std::size_t Count(const std::vector<std::string>& events, const std::string& start) {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(),
                      [&](const std::string& e) { return e.rfind(start, 0) == 0; }));
}

class FolderBounds : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::permissions(outside_.path(), fs::perms(0755));
        WriteUnit("H_Peasant.vud", Unit("PEAS", 0));
        WriteUnit("H_Archer.vud", Unit("ARCH", 2));
    }
    std::string name() const { return core_.characterRecord->characterName; }

    TempDir outside_;  // a folder beside the data folder
};

// Wheeling past a unit whose file is a link out of the folder shows the unit before it (as for a
// missing file), or what the link names when that is a unit file, but tells the link; leaving it
// changed asks before anything is saved there: no (the default) writes nothing; yes replaces the
// link with a file of the folder. What the link names is never created or changed.
TEST_F(FolderBounds, AUnitFileLinkingOutIsToldAndNeverWrittenThrough) {
    WriteUnit(outside_ / "theirs.vud", Unit("THEIRS", 1));
    const std::vector<std::uint8_t> theirs = ReadBytes(outside_ / "theirs.vud");
    const struct {
        std::string why;
        fs::path to;
        const char* shown;  // the unit's name once it is current
    } cases[] = {
        {"relative, to nothing", "../" + outside_.path().filename().string() + "/created.vud",
         "PLANTED"},
        {"absolute, to nothing", outside_ / "created.vud", "PLANTED"},
        {"to a file outside, read through the link", outside_ / "theirs.vud", "THEIRS"},
    };
    for (const bool replace : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why + (replace ? ", replaced" : ", kept"));
            fs::remove("H_Footman.vud");
            fs::create_symlink(c.to, "H_Footman.vud");
            EditorCore core(hooks_);
            hooks_.core = &core;
            core.Startup();
            hooks_.events.clear();
            std::strcpy(core.characterRecord->characterName, "PLANTED");

            core.SwitchUnit(1);
            EXPECT_EQ(hooks_.events.front(), LinkOut(base_ + "H_Footman.vud"));
            EXPECT_EQ(Count(hooks_.events, "message"), 1u) << "never called missing";
            EXPECT_STREQ(core.characterRecord->characterName, c.shown);
            core.characterRecord->load = 3;
            hooks_.events.clear();
            hooks_.answers = {replace};
            core.SwitchUnit(2);
            EXPECT_THAT(hooks_.events.front(), HasSubstr("링크를 이 폴더 안의 보통 화일로 바꿔서"));
            EXPECT_EQ(core.currentUnit, 2);
            EXPECT_FALSE(fs::exists(outside_ / "created.vud"));
            EXPECT_EQ(ReadBytes(outside_ / "theirs.vud"), theirs);
            EXPECT_EQ(fs::is_symlink("H_Footman.vud"), !replace);
            if (replace) {
                EXPECT_STREQ(ReadUnit("H_Footman.vud").characterName, c.shown);
            }
            EXPECT_TRUE(core.SaveAll());
            EXPECT_FALSE(fs::exists(outside_ / "created.vud"));
            EXPECT_EQ(ReadBytes(outside_ / "theirs.vud"), theirs);
        }
    }
    hooks_.core = &core_;
}

// What a link names comes from whoever made the folder: it is shown with its control bytes
// escaped, never raw.
TEST_F(FolderBounds, ALinksTargetIsShownWithItsControlBytesEscaped) {
    fs::create_symlink("../\x1b[2J\r.vud", "H_Footman.vud");
    StartAndClear();
    core_.SwitchUnit(1);
    ASSERT_FALSE(hooks_.details.empty());
    EXPECT_THAT(hooks_.details.front(), HasSubstr("\\x1b[2J\\r.vud, which does not exist"));
    for (const std::string& text : hooks_.details) {
        EXPECT_EQ(text.find_first_of("\x1b\r"), std::string::npos) << text;
    }
}

// A table file that links out of the folder is told at start-up; a change to its table is saved
// only when the user says so, and never through the link.
TEST_F(FolderBounds, ATableFileLinkingOutIsToldAtStartUpAndAskedAbout) {
    fs::create_symlink(outside_ / "created.wbx", "QovButton.wbx");
    core_.Startup();
    EXPECT_EQ(hooks_.events.front(), LinkOut(base_ + "QovButton.wbx"));
    hooks_.events.clear();
    core_.menuTable->buttons[0].gold = 5;

    EXPECT_TRUE(core_.SaveAll());
    EXPECT_EQ(Count(hooks_.events, "ask"), 1u);
    EXPECT_FALSE(fs::exists(outside_ / "created.wbx"));
    EXPECT_TRUE(fs::is_symlink("QovButton.wbx"));
}

// A folder named like a unit file is named as such (never "missing"); passing it writes
// nothing; a change made there fails to save once, with its reason, and does not hold the editor
// on that unit: the change stays in memory, comes back with the unit, and is listed when saving
// everything fails.
TEST_F(FolderBounds, AFolderInPlaceOfAUnitFileIsNamedAndCanBeLeft) {
    fs::create_directory("H_Footman.vud");
    StartAndClear();
    core_.SwitchUnit(1);
    EXPECT_THAT(hooks_.events,
                ElementsAre("message: \"" + base_ + "H_Footman.vud\" 화일을 읽을 수 없어요.",
                            Title("H_Footman.vud")));
    EXPECT_EQ(hooks_.details, std::vector<std::string>{"is a folder"});
    hooks_.events.clear();
    hooks_.details.clear();
    core_.SwitchUnit(2);
    EXPECT_EQ(name(), "ARCH");
    EXPECT_EQ(Count(hooks_.events, "message"), 0u) << "nothing to save when nothing changed";

    core_.SwitchUnit(1);
    hooks_.events.clear();
    hooks_.details.clear();
    core_.characterRecord->load = 42;
    core_.SwitchUnit(2);
    EXPECT_EQ(core_.currentUnit, 2) << "the editor is not held there";
    EXPECT_THAT(hooks_.events, ElementsAre(CannotSave(base_ + "H_Footman.vud"), "rebind unit pages",
                                           Title("H_Archer.vud")));
    EXPECT_EQ(hooks_.details, std::vector<std::string>{"is a folder"});
    core_.SwitchUnit(0);
    core_.SwitchUnit(1);
    EXPECT_EQ(core_.characterRecord->load, 42) << "the change came back with the unit";
    core_.SwitchUnit(2);
    hooks_.events.clear();
    hooks_.details.clear();

    EXPECT_FALSE(core_.SaveAll());
    EXPECT_THAT(hooks_.events, ElementsAre(CannotSave(base_ + "H_Footman.vud")));
    EXPECT_TRUE(fs::is_directory("H_Footman.vud"));
}

// A folder in place of a table file is told at start-up with its reason; the table runs on its
// defaults and nothing is written there.
TEST_F(FolderBounds, AFolderInPlaceOfATableFileIsToldAtStartUp) {
    for (const char* table : {"QovButton.wbx", "QovMUA.jtp"}) {
        SCOPED_TRACE(table);
        fs::create_directory(table);
        EditorCore core(hooks_);
        hooks_.core = &core;
        hooks_.events.clear();
        hooks_.details.clear();
        core.Startup();
        EXPECT_EQ(hooks_.events.front(),
                  "message: \"" + base_ + table + "\" 화일을 읽을 수 없어요.");
        EXPECT_EQ(hooks_.details.front(), "is a folder");
        hooks_.events.clear();
        EXPECT_TRUE(core.SaveAll());
        EXPECT_THAT(hooks_.events, IsEmpty());
        EXPECT_TRUE(fs::is_directory(table));
        fs::remove(table);
    }
    hooks_.core = &core_;
}

class ManyFiles : public TempFolderTest {
protected:
    // Every unit of the game in the folder, every one of them changed in the editor.
    void StartWithEveryUnitChanged() {
        for (std::int32_t i = 0; i < kCharacterIdCount; ++i) {
            if (UnitFileTable[i][0] != '\0') WriteUnit(UnitFileTable[i], Unit("UNIT", i));
        }
        for (const auto& entry : fs::directory_iterator(dir_))
            files_[entry.path()] = ReadBytes(entry.path());
        StartAndClear();
        core_.LoadAllUnits();
        for (std::int32_t i = 0; i < kCharacterIdCount; ++i) {
            if (CharacterRecord* unit = core_.UnitData(i)) unit->powerGage = 9;
        }
    }
    bool FilesAsBefore() const {
        for (const auto& [path, bytes] : files_) {
            if (ReadBytes(path) != bytes) return false;
        }
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (!files_.count(entry.path()) && entry.path().filename() != kBackupFolderName)
                return false;
        }
        return true;
    }
    std::size_t changedUnits() const {
        std::size_t n = 0;
        for (std::int32_t i = 0; i < kCharacterIdCount; ++i) n += UnitFileTable[i][0] != '\0';
        return n;
    }

    std::map<fs::path, std::vector<std::uint8_t>> files_;
};

// A full disk when saving 110 changed units: one question for the backups that cannot be made
// (cancelling, the default, writes nothing), and when saving without them one message that
// lists every file with its reason. No file is torn.
TEST_F(ManyFiles, AFullDiskGivesOneQuestionAndOneMessage) {
    StartWithEveryUnitChanged();
    core_.SetWriteFunction([](int, const void*, std::size_t) -> long {
        errno = ENOSPC;
        return -1;
    });

    EXPECT_FALSE(core_.SaveAll());
    ASSERT_THAT(hooks_.events,
                ElementsAre("ask: 화일 " + std::to_string(changedUnits()) +
                            "개의 백업을 만들 수 없어요.\n백업 없이 저장할까요? 이번 실행에서는 "
                            "더 이상 백업을 만들지 않아요. [백업 없이 저장 | 취소]"));
    EXPECT_EQ(std::count(hooks_.askDetails[0].begin(), hooks_.askDetails[0].end(), '\n') + 1,
              static_cast<long>(changedUnits()));
    EXPECT_TRUE(FilesAsBefore());

    hooks_.events.clear();
    hooks_.answers = {true};
    EXPECT_FALSE(core_.SaveAll());
    ASSERT_EQ(hooks_.events.size(), 2u);
    EXPECT_EQ(hooks_.events[1],
              "message: 화일 " + std::to_string(changedUnits()) + "개를 저장하지 못했어요.");
    const std::string& list = hooks_.details.back();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n') + 1, static_cast<long>(changedUnits()));
    EXPECT_THAT(list, HasSubstr(base_ + "H_Peasant.vud: " + std::strerror(ENOSPC)));
    EXPECT_TRUE(FilesAsBefore());
}

// The editor's save of many changed units is all or nothing too: a rename that fails among them
// puts back the files renamed before it, and one message lists every file as not saved.
TEST_F(ManyFiles, ARenameFailingAmongTheSavesChangesNoFile) {
    StartWithEveryUnitChanged();
    int renames = 0;
    core_.SetRenameFunction([&](const char* from, const char* to) {
        if (++renames == 57) {
            errno = EIO;
            return -1;
        }
        return ::rename(from, to);
    });
    hooks_.answers = {};
    EXPECT_FALSE(core_.SaveAll());
    EXPECT_EQ(Count(hooks_.events, "message"), 1u);
    const std::string& list = hooks_.details.back();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n') + 1, static_cast<long>(changedUnits()));
    EXPECT_THAT(list, HasSubstr("put back as they were"));
    // The backups are made; the data files are as they were.
    EXPECT_TRUE(FilesAsBefore());
}

// Every unit file changed on disk by another program while the editor held changes to other
// fields of them: each merged, no question; one message lists the fields taken from the files,
// and the editor holds them too.
TEST_F(ManyFiles, FilesChangedOnDiskAreMergedTogether) {
    StartWithEveryUnitChanged();
    for (std::int32_t i = 0; i < kCharacterIdCount; ++i) {
        if (UnitFileTable[i][0] == '\0') continue;
        WriteUnit(UnitFileTable[i], Unit("THEIRS", i));
        // Later than the editor's reading, however coarse the clock of the file system.
        fs::last_write_time(UnitFileTable[i],
                            fs::file_time_type::clock::now() + std::chrono::hours(1));
    }

    EXPECT_TRUE(core_.SaveAll());
    EXPECT_EQ(Count(hooks_.events, "ask"), 0u);
    ASSERT_EQ(Count(hooks_.events, "message"), 1u);
    const std::string& list = hooks_.details.back();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n') + 1, static_cast<long>(changedUnits()));
    EXPECT_THAT(list, HasSubstr("H_Peasant.vud: characterName = \"THEIRS\""));
    EXPECT_STREQ(core_.UnitData(5)->characterName, "THEIRS");
    EXPECT_STREQ(core_.characterRecord->characterName, "THEIRS");
    const CharacterRecord saved = ReadUnit(UnitFileTable[5]);
    EXPECT_STREQ(saved.characterName, "THEIRS");
    EXPECT_EQ(saved.powerGage, 9);
    hooks_.events.clear();
    EXPECT_TRUE(core_.SaveAll());
    EXPECT_THAT(hooks_.events, IsEmpty());
}

}  // namespace
}  // namespace vud::test
