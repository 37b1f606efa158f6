// Save and Save As: when the name is asked for, where the record is written, what the title says.

#include <cstring>

#include "CoreTestSupport.h"

namespace vud::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests script the answers to the name question in hooks_.saveAnswers, call SaveUnit or
// SaveUnitAs on core_, and then compare two things: the ordered log in hooks_.events and the files
// on disk. The log grows until a test clears it, so a step that checks its own events has to clear
// those of the step before. What carries over from one save to the next is hasFileName, which
// decides whether Save asks, and currentName, the path without its extension. The cuts that turn a
// chosen path into currentName are also tested directly at the end, without the fixture.
class SaveUnitTest : public TempFolderTest {};

// The files of a folder, without the backups of replaced files.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != kBackupFolderName) names.push_back(name);
    }
    // The order of a directory_iterator is unspecified; sorting lets the callers compare with
    // ElementsAre. The order is by byte value, so capitals come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SaveUnitTest, AsksForANameOnlyUntilTheRecordHasOne) {
    StartAndClear();  // no file for unit 0: nothing names the record yet
    ASSERT_FALSE(core_.hasFileName);
    fs::create_directory("sub");
    const std::string chosen = dir_.string() + "/sub/mine.vud";

    // An answer of nullopt stands for a cancelled question.
    hooks_.saveAnswers = {std::nullopt};
    core_.SaveUnit();  // cancelled
    // A cancelled question stops the save before the title is set, before the name changes and
    // before a file appears.
    EXPECT_THAT(hooks_.events, ElementsAre("ask"));
    EXPECT_FALSE(core_.hasFileName);
    EXPECT_EQ(core_.currentName, "H_Peasant");
    EXPECT_THAT(FilesIn("sub"), IsEmpty());

    hooks_.events.clear();
    hooks_.saveAnswers = {chosen};
    core_.SaveUnit();
    // The chosen extension is not kept: "mine.vud" is cut to "mine", and ".Vud" with a capital V
    // is added when writing.
    const std::string written = dir_.string() + "/sub/mine.Vud";
    EXPECT_THAT(hooks_.events, ElementsAre("ask", Title(written)));
    EXPECT_TRUE(core_.hasFileName);
    EXPECT_EQ(core_.currentName, dir_.string() + "/sub/mine");

    hooks_.events.clear();
    // The changed text proves that the next save really wrote the file again, since the title
    // event and the file name would look the same either way.
    std::strcpy(core_.characterRecord->characterName, "AGAIN");
    core_.SaveUnit();  // the fake fails the test if it is asked now
    EXPECT_THAT(hooks_.events, ElementsAre(Title(written)));
    EXPECT_STREQ(ReadUnit(written).characterName, "AGAIN");
    EXPECT_THAT(FilesIn("sub"), ElementsAre("mine.Vud"));
}

TEST_F(SaveUnitTest, AfterALoadSaveWritesTheUnitsNameInTheWorkingDirectory) {
    // The unit's file has to exist before the start: loading it is what sets hasFileName, so the
    // save below does not ask.
    WriteUnit("H_Peasant.vud", Unit("PEAS"));
    StartAndClear();
    ASSERT_TRUE(core_.hasFileName);
    std::strcpy(core_.characterRecord->characterName, "SAVED");

    core_.SaveUnit();

    // The composed H_Peasant.Vud differs from the unit's file only in letter case: that file is
    // written, as on the game's own file system.
    EXPECT_THAT(hooks_.events, ElementsAre(Title("H_Peasant.vud")));
    EXPECT_STREQ(ReadUnit("H_Peasant.vud").characterName, "SAVED");
    EXPECT_THAT(FilesIn("."), ElementsAre("H_Peasant.vud"));

    // Save names are relative to the working directory; the unit files and the two tables stay
    // where they were read, in the base directory.
    fs::create_directory("elsewhere");
    // This changes the working directory of the whole process. From here on "." and bare names
    // mean "elsewhere", while dir_ still names the test folder.
    fs::current_path("elsewhere");
    hooks_.events.clear();
    core_.SaveUnit();
    // SaveAll skips what has not changed, so one field in each table is altered to make both files
    // be written.
    core_.menuTable->reserved[0] = 1;
    core_.muaTable->magicEntries[0].mana = 1;
    core_.SaveAll();
    // Nothing in the new folder matches the composed name, so it is used as composed, with the
    // capital V. SaveAll adds no event of its own.
    EXPECT_THAT(hooks_.events, ElementsAre(Title("H_Peasant.Vud")));
    EXPECT_THAT(FilesIn("."), ElementsAre("H_Peasant.Vud"));
    // The two tables were created here although the working directory is "elsewhere", and the
    // unit's file got no second spelling beside it.
    EXPECT_THAT(FilesIn(dir_),
                ElementsAre("H_Peasant.vud", "QovButton.wbx", "QovMUA.jtp", "elsewhere"));
}

TEST_F(SaveUnitTest, SaveAsWritesTheChosenFileAndLeavesTheTitle) {
    StartAndClear();
    ASSERT_FALSE(core_.hasFileName);

    hooks_.saveAnswers = {std::nullopt};
    core_.SaveUnitAs();
    EXPECT_FALSE(core_.hasFileName);
    EXPECT_EQ(core_.currentName, "H_Peasant");

    hooks_.saveAnswers = {dir_.string() + "/copy.vud"};
    core_.SaveUnitAs();
    // The log was not cleared between the two calls: one question for each, and no title event
    // even after the successful save.
    EXPECT_THAT(hooks_.events, ElementsAre("ask", "ask"));
    EXPECT_TRUE(fs::is_regular_file("copy.Vud"));
    // Save As also gives the record its name, so a later plain Save goes to the copy and not to
    // H_Peasant.
    EXPECT_TRUE(core_.hasFileName);
    EXPECT_EQ(core_.currentName, dir_.string() + "/copy");
    EXPECT_EQ(core_.characterRecord->characterId, 0);

    hooks_.events.clear();
    core_.SaveUnit();  // now under the chosen name, without asking
    EXPECT_THAT(hooks_.events, ElementsAre(Title(dir_.string() + "/copy.Vud")));
}

TEST_F(SaveUnitTest, AChosenPathIsCutAtTheFirstFullStopOfItsFileName) {
    // Only full stops after the last slash count: "a.b/unit.v1.vud" keeps its folder "a.b", and
    // "unit.v1.vud" becomes "unit" and then "unit.Vud". A name without a full stop just gets the
    // extension.
    const struct {
        const char* chosen;   // below the test folder
        const char* written;  // below the test folder
    } cases[] = {
        {"a.b/unit.vud", "a.b/unit.Vud"},
        {".config/unit.vud", ".config/unit.Vud"},
        {"a.b/unit.v1.vud", "a.b/unit.Vud"},
        {"plain/unit", "plain/unit.Vud"},
    };
    StartAndClear();
    for (bool saveAs : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.chosen) + (saveAs ? " (Save As)" : " (Save)"));
            const fs::path folder = fs::path(c.written).parent_path();
            // Several cases write to the same path, so the folder is emptied first; otherwise a
            // file left by an earlier round would hide a save that wrote nothing.
            fs::remove_all(folder);
            fs::create_directories(folder);
            // Without this the second round of Save would use the name chosen in the first and
            // never ask.
            core_.hasFileName = false;
            hooks_.saveAnswers = {dir_.string() + "/" + c.chosen};
            saveAs ? core_.SaveUnitAs() : core_.SaveUnit();
            EXPECT_THAT(FilesIn(folder), ElementsAre(fs::path(c.written).filename().string()));
        }
    }
    // The log holds the events of all rounds. The word is Korean for "save" and occurs in the
    // message about files that could not be saved, so no round may have logged such a failure.
    EXPECT_THAT(hooks_.events, ::testing::Not(::testing::Contains(::testing::HasSubstr("저장"))));
}

TEST_F(SaveUnitTest, AnExistingFileDifferingOnlyInLetterCaseIsWritten) {
    // The chosen name is "unit.vud" in all cases, so the composed one is "unit.Vud". An exact
    // match wins, then a file that differs in letter case; of "Unit.vud" and "uNIT.vud" the one
    // that sorts first by byte value is expected. The cases with two spellings need a file system
    // that tells letter case apart.
    const struct {
        std::vector<std::string> existing;
        bool existingIsFolder;
        std::string written;
    } cases[] = {
        {{}, false, "unit.Vud"},
        {{"unit.vud"}, false, "unit.vud"},
        {{"UNIT.VUD"}, false, "UNIT.VUD"},
        {{"unit.vud", "unit.Vud"}, false, "unit.Vud"},  // the exact name first
        {{"Unit.vud", "uNIT.vud"}, false, "Unit.vud"},
        {{"unit.vud"}, true, "unit.Vud"},  // a folder is not the file
    };
    StartAndClear();
    for (bool saveAs : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.written + (saveAs ? " (Save As)" : " (Save)"));
            fs::remove_all("case");
            fs::create_directory("case");
            for (const auto& name : c.existing) {
                if (c.existingIsFolder) {
                    fs::create_directory("case/" + name);
                } else {
                    // The old name in the file differs from the "NEW" set below, so reading "NEW"
                    // back shows that this very file was replaced.
                    WriteUnit("case/" + name, Unit("OLD"));
                }
            }
            core_.hasFileName = false;
            hooks_.events.clear();
            hooks_.saveAnswers = {dir_.string() + "/case/unit.vud"};
            std::strcpy(core_.characterRecord->characterName, "NEW");
            saveAs ? core_.SaveUnitAs() : core_.SaveUnit();

            const std::string path = dir_.string() + "/case/" + c.written;
            EXPECT_STREQ(ReadUnit(path).characterName, "NEW");
            if (saveAs) {
                EXPECT_THAT(hooks_.events, ElementsAre("ask"));
            } else {
                EXPECT_THAT(hooks_.events, ElementsAre("ask", Title(path)));
            }
            // Writing over an existing file adds no entry, writing beside a folder or into an
            // empty folder adds one: two spellings stay 2, one folder becomes 1 + 1 = 2, nothing
            // becomes 1.
            EXPECT_EQ(FilesIn("case").size(),
                      c.existing.size() + (c.existing.empty() || c.existingIsFolder ? 1 : 0));
        }
    }
}

TEST_F(SaveUnitTest, AFailedSaveIsReportedWithThePath) {
    StartAndClear();
    fs::create_directory("taken.Vud");  // a folder where the file should go
    hooks_.saveAnswers = {dir_.string() + "/taken.vud"};

    core_.SaveUnit();

    const std::string path = dir_.string() + "/taken.Vud";
    // The title event follows the failure message, and the chosen name is kept, so the next Save
    // tries the same path without asking.
    EXPECT_THAT(hooks_.events, ElementsAre("ask", CannotSave(path), Title(path)));
    EXPECT_TRUE(core_.hasFileName);
}

TEST(FileNameCuts, FullStopsInFoldersAndNames) {
    // The two functions differ when a folder has a full stop: for "/x/a.b/unit.vud" the first cuts
    // the whole text to "/x/a", the second looks only behind the last slash and gives
    // "/x/a.b/unit". A name that begins with a full stop is cut to nothing, leaving "/x/".
    const struct {
        const char* text;
        const char* name;  // UpToFirstFullStop
        const char* path;  // CutFileNameAtFirstFullStop
    } cases[] = {
        {"H_Peasant.vud", "H_Peasant", "H_Peasant"},
        {"", "", ""},
        {"noext", "noext", "noext"},
        {"/x/a.b/unit.vud", "/x/a", "/x/a.b/unit"},
        {"/x/.config/u.v.vud", "/x/", "/x/.config/u"},
        {"/x/a.b/noext", "/x/a", "/x/a.b/noext"},
        {"/x/.hidden", "/x/", "/x/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpToFirstFullStop(c.text), c.name) << c.text;
        EXPECT_EQ(CutFileNameAtFirstFullStop(c.text), c.path) << c.text;
    }
}

}  // namespace
}  // namespace vud::test
