// vudcli merge: the merge's leaves named as the dump and diff name them, the command's exit codes,
// output and written file, and the command as git's merge driver in a temporary repository.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/GitRepo.h"
#include "cli/JsonFormats.h"
#include "cli/JsonPaths.h"
#include "core/RecordMerge.h"
#include "data/CharacterRecord.h"
#include "data/Cp949.h"
#include "data/FileFormat.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using cli::Json;

// Checks the field-by-field merge from the inside out. First BlockLeaves and MergeRecords are held
// against the JSON dump and its differences, so that a conflict names and shows a field as the
// other commands do. Then files built in memory by UnitFile, MenuFile and MuaFile go through the
// command line, and the exit code, the output and the bytes left on disk are compared. Last, git
// itself runs the command as a merge driver on real branches. Each test makes its own records or
// temporary folder, so no state passes between tests.
struct CliRun {
    int code;
    Lines out;
    std::string err;
};

// A final line end adds no empty line and empty text gives no lines, so comparing with Lines{}
// means that nothing was printed.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

CliRun Vudcli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, SplitLines(out.str()), err.str()};
}

// The array's size is deduced from the field, so the text is checked against the real capacity.
// The ASSERT leaves only this function: a caller goes on after a text that does not fit.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view utf8) {
    // Zeros go in first, so no bytes of a longer earlier text stay behind the new one; records are
    // compared and written as bytes.
    std::fill(field, field + N, '\0');
    ASSERT_TRUE(SetFieldFromUtf8(field, utf8));
}

// ---- The leaves as the dump and diff name and show them ----

void JsonLeafPaths(const std::string& path, const Json& v, Lines& paths) {
    // A value ends the descent, and the path built so far becomes one leaf. Objects add a member
    // name and arrays an index, which gives paths such as grades[1].hitPoint.
    if (cli::IsJsonValue(v)) {
        paths.push_back(path);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            JsonLeafPaths(cli::JsonMember(path, it.key()), *it, paths);
    } else {
        // What is neither a value nor an object is walked by index as an array; an empty one adds
        // no path.
        for (std::size_t i = 0; i < v.size(); ++i)
            JsonLeafPaths(cli::JsonElement(path, i), v[i], paths);
    }
}

// The merge's leaves but the counts are the dump's leaves (every list at its capacity), in the
// dump's order; the counts are the ones named.
template <typename Block>
void ExpectDumpLeaves(Json json, const std::set<std::string>& counts) {
    // These two keys describe the file and not the record, so no leaf matches them. The JSON was
    // passed by value, and the caller's copy keeps them.
    json.erase("format");
    json.erase("version");
    Lines dumped;
    JsonLeafPaths("", json, dumped);
    Lines merged;
    std::set<std::string> left;
    for (const MergeLeaf& leaf : BlockLeaves<Block>()) {
        // Counts are set aside because the dump has no key for them: it shows a count through the
        // length of its list.
        if (counts.count(leaf.path))
            left.insert(leaf.path);
        else
            merged.push_back(leaf.path);
    }
    // This fails when a named count is not a leaf at all. A count that was not named lands in
    // merged instead and fails the next comparison, which checks the order as well as the names.
    EXPECT_EQ(left, counts);
    EXPECT_EQ(merged, dumped);
}

TEST(MergeLeaves, AreTheDumpsFieldsWithTheCounts) {
    auto unit = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*unit);
    // BlockLeaves is given no record and so cannot know how many entries are in use. With each
    // count at its maximum the dump lists every entry too, and the two can be compared one to one.
    unit->numberOfGrade = kMaxGrades;
    unit->numberOfLevel = kMaxLevels;
    unit->commandCount = kMaxListEntries;
    unit->subMenuCount = kMaxListEntries;
    ExpectDumpLeaves<CharacterRecord>(cli::UnitToJson(*unit, 6), {"numberOfGrade", "numberOfLevel",
                                                                  "commandCount", "subMenuCount"});

    auto menu = std::make_unique<MenuTable>();
    InitMenuTable(*menu);
    menu->buttonCount = kMaxButtons;
    ExpectDumpLeaves<MenuTable>(cli::MenuToJson(*menu, 2), {"buttonCount"});

    auto mua = std::make_unique<MuaTable>();
    InitMuaTable(*mua);
    mua->magicCount = kMaxMagicEntries;
    mua->upgradeCount = kMaxUpgradeEntries;
    mua->abilityCount = kMaxAbilityEntries;
    mua->objectTypeCount = kMaxObjectTypeRecords;
    ExpectDumpLeaves<MuaTable>(cli::MuaToJson(*mua, 6),
                               {"magicCount", "upgradeCount", "abilityCount", "objectTypeCount"});
}

// A conflict shows each side's value as diff shows it: its line of BASE against a side is
// "PATH: BASE -> SIDE" with the conflict's texts.
TEST(MergeLeaves, ValuesAreWrittenAsDiffWritesThem) {
    auto base = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*base);
    // Two grades put grades[1] in use, so the dump shows the fields changed below. Both sides are
    // copied after this and differ from the base only in what is set on them.
    base->numberOfGrade = 2;
    auto ours = std::make_unique<CharacterRecord>(*base);
    auto theirs = std::make_unique<CharacterRecord>(*base);
    // Quotes, a backslash, a tab and a control byte each need escaping when the value is printed.
    SetText(ours->characterName, "say \"hi\"\\\t\x01");
    SetText(theirs->characterName, "\xe2\x82\xac\n");  // the euro sign, CP949 A2 E6
    // Copied as raw bytes because the zero in the middle would end a text: the b behind it has to
    // show up in the output as well.
    std::memcpy(ours->charKanName, "a\0b", 3);         // not text: hex
    SetText(theirs->charKanName, "騎士");
    SetText(ours->grades[1].gradeTitle, "농부");
    SetText(theirs->grades[1].gradeTitle, "기사");
    // A negative number on one side and the largest int32 on the other cover the sign and the full
    // width.
    ours->grades[1].hitPoint = -5;
    theirs->grades[1].hitPoint = 2147483647;

    const MergeResult<CharacterRecord> result = MergeRecords(*base, *ours, *theirs);
    // The four are characterName, charKanName, and the title and hit points of grades[1], each
    // changed on both sides to different values.
    ASSERT_EQ(result.conflicts.size(), 4u);
    const Json baseJson = cli::UnitToJson(*base, 6);
    const Lines oursDiff = cli::JsonDifferences(baseJson, cli::UnitToJson(*ours, 6));
    const Lines theirsDiff = cli::JsonDifferences(baseJson, cli::UnitToJson(*theirs, 6));
    // One index serves all three lists, because each side differs from the base in just these four
    // fields and the conflicts and differences both come in the record's order. A list that is too
    // short makes at() throw.
    for (std::size_t i = 0; i < result.conflicts.size(); ++i) {
        const MergeLeaf& c = result.conflicts[i];
        EXPECT_EQ(oursDiff.at(i), c.path + ": " + c.base + " -> " + c.ours);
        EXPECT_EQ(theirsDiff.at(i), c.path + ": " + c.base + " -> " + c.theirs);
    }

    auto mua = std::make_unique<MuaTable>();
    InitMuaTable(*mua);
    mua->objectTypeCount = 3;
    auto muaOurs = std::make_unique<MuaTable>(*mua);
    auto muaTheirs = std::make_unique<MuaTable>(*mua);
    // With all bits set, the value would print as -1 if it were read as signed.
    muaOurs->objectTypeRecords[2].attribute = 0xFFFFFFFFu;
    muaTheirs->objectTypeRecords[2].attribute = 1;
    // The lowest int16 in an array element checks the sign of a narrow field and the index in its
    // path.
    muaOurs->objectTypeRecords[2].airPercent[6] = -32768;
    muaTheirs->objectTypeRecords[2].airPercent[6] = 7;
    const MergeResult<MuaTable> muaResult = MergeRecords(*mua, *muaOurs, *muaTheirs);
    const Lines muaDiff =
        cli::JsonDifferences(cli::MuaToJson(*mua, 6), cli::MuaToJson(*muaOurs, 6));
    ASSERT_EQ(muaResult.conflicts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const MergeLeaf& c = muaResult.conflicts[i];
        EXPECT_EQ(muaDiff.at(i), c.path + ": " + c.base + " -> " + c.ours);
    }
}

// ---- vudcli merge ----

Bytes UnitFile(const std::function<void(CharacterRecord&)>& edit) {
    // Every unit case starts from this record, so an edit states only what its side changes. Two
    // grades and two commands are in use; adding a third command therefore means raising the count
    // and filling index 2.
    auto r = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*r);
    r->numberOfGrade = 2;
    r->grades[0].hitPoint = 260;
    r->grades[1].hitPoint = 260;
    r->commandCount = 2;
    r->commandButtonIndex[1] = 7;
    edit(*r);
    return UnitFormat().Write(*r);
}

// Three buttons are in use, at indexes 0 to 2, so an added button goes to index 3.
Bytes MenuFile(const std::function<void(MenuTable&)>& edit) {
    auto t = std::make_unique<MenuTable>();
    InitMenuTable(*t);
    t->buttonCount = 3;
    edit(*t);
    return MenuFormat().Write(*t);
}

Bytes MuaFile(const std::function<void(MuaTable&)>& edit) {
    auto t = std::make_unique<MuaTable>();
    InitMuaTable(*t);
    t->magicCount = 4;
    edit(*t);
    return MuaFormat().Write(*t);
}

// A generic lambda, so the one name fits the edit parameter of all three file builders and leaves
// the starting record as it is.
const auto kSame = [](auto&) {};

TEST(MergeCommand, MergesOrReportsConflictsAndWritesOut) {
    const struct {
        const char* why;
        const char* base;  // the names of the three files
        const char* ours;
        const char* theirs;
        std::vector<std::string> options;  // before the files; "-o" gets OUT after them
        Bytes baseBytes, oursBytes, theirsBytes;
        int code;
        Lines out;
        // The bytes expected in the file the merge writes: OUT when -o is given, otherwise OURS.
        Bytes merged;
    } cases[] = {
        {"different fields of a unit",
         "base.vud",
         "ours.vud",
         "theirs.vud",
         {},
         UnitFile(kSame),
         UnitFile([](CharacterRecord& r) { r.grades[0].hitPoint = 300; }),
         UnitFile([](CharacterRecord& r) {
             SetText(r.characterName, "FARMER");
             // The list grows from two to three, and the new entry arrives together with its
             // count. The count alone would bring an entry into use that holds only its default.
             r.commandCount = 3;
             r.commandButtonIndex[2] = 9;
         }),
         0,
         {},
         UnitFile([](CharacterRecord& r) {
             r.grades[0].hitPoint = 300;
             SetText(r.characterName, "FARMER");
             r.commandCount = 3;
             r.commandButtonIndex[2] = 9;
         })},
        {"one field of a unit on both sides, another on theirs",
         "base.VUD",
         "ours.vud",
         "theirs.Vud",
         {},
         UnitFile(kSame),
         UnitFile([](CharacterRecord& r) {
             // The hit points are set before the name, yet the name is reported first: conflicts
             // follow the order of the record.
             r.grades[1].hitPoint = 300;
             SetText(r.charHanName, "농부");
         }),
         UnitFile([](CharacterRecord& r) {
             r.grades[1].hitPoint = 310;
             SetText(r.charHanName, "기사");
             r.nation = 2;
         }),
         1,
         {"charHanName: base \"\", ours \"농부\", theirs \"기사\"",
          "grades[1].hitPoint: base 260, ours 300, theirs 310"},
         UnitFile([](CharacterRecord& r) {
             // Both conflicting fields hold the values of ours, while nation, changed only on
             // theirs, is still taken over. A conflict holds back its own field and not the rest
             // of the file.
             r.grades[1].hitPoint = 300;
             SetText(r.charHanName, "농부");
             r.nation = 2;
         })},
        {"a grade removed on theirs that ours changes",
         "base.vud",
         "ours.vud",
         "theirs.vud",
         {},
         UnitFile(kSame),
         UnitFile([](CharacterRecord& r) { r.grades[1].moveSpeed = 4; }),
         UnitFile([](CharacterRecord& r) { r.numberOfGrade = 1; }),
         1,
         {"numberOfGrade: base 2, ours 2, theirs 1 (ours changes grades[1], which theirs "
          "removes)"},
         UnitFile([](CharacterRecord& r) { r.grades[1].moveSpeed = 4; })},
        {"menu files under git's temporary names, their kind from --name",
         ".merge_file_a",
         ".merge_file_b",
         ".merge_file_c",
         {"--name", "data/QovButton.wbx"},
         MenuFile(kSame),
         MenuFile([](MenuTable& t) { SetText(t.buttons[2].cmdInfo, "Attack"); }),
         MenuFile([](MenuTable& t) {
             t.buttonCount = 4;
             t.buttons[3].command = 5;
         }),
         0,
         {},
         MenuFile([](MenuTable& t) {
             SetText(t.buttons[2].cmdInfo, "Attack");
             t.buttonCount = 4;
             t.buttons[3].command = 5;
         })},
        {"magic files, --name=PATH, written to -o OUT",
         "b",
         "o",
         "t",
         {"--name=QovMUA.jtp", "-o"},
         MuaFile(kSame),
         MuaFile([](MuaTable& t) { t.magicEntries[1].mana = 30; }),
         MuaFile([](MuaTable& t) {
             // Entry 1 goes from 0 to 30 on one side and to 40 on the other, which is a conflict;
             // entry 2 changes on this side alone and merges.
             t.magicEntries[1].mana = 40;
             t.magicEntries[2].mana = 50;
         }),
         1,
         {"magicEntries[1].mana: base 0, ours 30, theirs 40"},
         MuaFile([](MuaTable& t) {
             t.magicEntries[1].mana = 30;
             t.magicEntries[2].mana = 50;
         })},
        {"an empty BASE: a unit both sides added, merged against the defaults",
         "base.vud",
         "ours.vud",
         "theirs.vud",
         {},
         {},
         UnitFile([](CharacterRecord& r) { r.characterId = 4; }),
         UnitFile([](CharacterRecord& r) {
             // Both sides set the ID to 4. Equal changes are no conflict, so only nation tells the
             // sides apart and the exit code is 0.
             r.characterId = 4;
             r.nation = 1;
         }),
         0,
         {},
         UnitFile([](CharacterRecord& r) {
             r.characterId = 4;
             r.nation = 1;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        const fs::path base = dir / c.base, ours = dir / c.ours, theirs = dir / c.theirs;
        const fs::path out = dir / "merged.out";
        // Empty base bytes make an empty file, not a missing one; a missing file is an error.
        WriteBytes(base, c.baseBytes);
        WriteBytes(ours, c.oursBytes);
        WriteBytes(theirs, c.theirsBytes);
        std::vector<std::string> args{"merge"};
        bool toOut = false;
        for (const auto& option : c.options) {
            // The table cannot hold the output path, which lies in this case's temporary folder,
            // so -o is only noted here and added with its path behind the three files.
            if (option == "-o")
                toOut = true;
            else
                args.push_back(option);
        }
        args.insert(args.end(), {base.string(), ours.string(), theirs.string()});
        if (toOut) args.insert(args.end(), {"-o", out.string()});

        const CliRun r = Vudcli(args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        // Without -o the result replaces OURS, which is where git expects a merge driver to leave
        // it.
        EXPECT_EQ(ReadBytes(toOut ? out : ours), c.merged);
        if (toOut) {
            // With -o even OURS is only read.
            EXPECT_EQ(ReadBytes(ours), c.oursBytes);
        }
        EXPECT_EQ(ReadBytes(base), c.baseBytes);
        EXPECT_EQ(ReadBytes(theirs), c.theirsBytes);
    }
}

TEST(MergeCommand, ErrorsSayWhyAndWriteNothing) {
    TempDir dir;
    const Bytes unit = UnitFile(kSame);
    Bytes seven = unit, shortUnit = unit;
    // Byte 32 belongs to the version in a unit file: with 7 there, the reader answers "unknown
    // version 7".
    seven[32] = 7;
    // Cutting the file to 300 bytes makes it end inside the record.
    shortUnit.resize(300);
    WriteBytes(dir / "a.vud", unit);
    WriteBytes(dir / "b.vud", UnitFile([](CharacterRecord& r) { r.nation = 1; }));
    WriteBytes(dir / "seven.vud", seven);
    WriteBytes(dir / "short.vud", shortUnit);
    WriteBytes(dir / "m.jtp", MuaFile(kSame));
    WriteBytes(dir / "i.ure", {1, 2, 3});
    // The content is a good unit, but the name has no extension to tell its kind, so the failure
    // comes from the name alone.
    WriteBytes(dir / "tmp", unit);
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const std::string a = at("a.vud"), b = at("b.vud");

    const struct {
        const char* why;
        std::vector<std::string> args;
        std::string says;  // the start of the one line on stderr
    } cases[] = {
        {"two files", {"merge", a, b}, "vudcli: merge takes three files; usage: "},
        {"four files", {"merge", a, b, a, b}, "vudcli: merge takes three files"},
        {"an unknown option", {"merge", "--force", a, b, a}, "vudcli: merge has no option --force"},
        {"-o without a path", {"merge", a, b, a, "-o"}, "vudcli: -o needs a path"},
        {"a missing file", {"merge", a, b, at("none.vud")}, at("none.vud") + ": cannot open: "},
        {"a version the editor does not read",
         {"merge", a, b, at("seven.vud")},
         at("seven.vud") + ": unknown version 7"},
        {"a file that ends early", {"merge", at("short.vud"), a, b}, at("short.vud") + ": "},
        {"files of two kinds", {"merge", a, b, at("m.jtp")}, b + " and " + at("m.jtp") + " are "},
        {"a file of no kind without --name", {"merge", a, at("tmp"), b}, at("tmp") + ": unknown"},
        {"icon files", {"merge", at("i.ure"), at("i.ure"), at("i.ure")}, at("i.ure") + ": icon"},
        {"--name of no kind", {"merge", "--name", "x.txt", a, b, a}, "x.txt: unknown extension"},
        {"OUT in a missing folder",
         {"merge", a, b, a, "-o", at("none/out.vud")},
         at("none/out.vud") + ": cannot save: "},
    };
    const FolderSnapshot before = SnapshotOf(dir.path(), true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CliRun r = Vudcli(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, Lines{});
        const Lines err = SplitLines(r.err);
        // This must stop the case, since the next check reads the first line.
        ASSERT_EQ(err.size(), 1u) << r.err;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the expected text.
        EXPECT_EQ(err[0].rfind(c.says, 0), 0u) << err[0];
        EXPECT_EQ(SnapshotOf(dir.path()), before);
    }
}

// ---- git's merge driver ----

CharacterRecord ReadUnit(const fs::path& file) {
    // The record gets its defaults before the file is read into it. The check below is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    CharacterRecord r;
    InitCharacterRecord(r);
    EXPECT_TRUE(UnitFormat().ReadFile(file, r).report.clean()) << file;
    return r;
}

void EditUnitFile(const fs::path& file, const std::function<void(CharacterRecord&)>& edit) {
    CharacterRecord r = ReadUnit(file);
    edit(r);
    ASSERT_TRUE(UnitFormat().WriteFile(file, r));
}

TEST(GitMergeDriver, BranchesMergeFieldByFieldAndConflictsStayOurs) {
    // The set-up comes from the README's own lines, so the instructions are tested too; there must
    // be one line that sets the driver.
    ASSERT_EQ(ReadmeGitLines("git config merge.vudtool.driver ").size(), 1u);
    for (const auto& line : ReadmeGitLines("*.")) {
        // A file pattern must have both the diff and the merge attribute or neither. The space
        // after vud keeps a longer name from matching.
        const bool records = line.find("diff=vud ") != std::string::npos;
        EXPECT_EQ(records, line.find(" merge=vudtool") != std::string::npos) << line;
    }
    const GitRepo git([](const fs::path& repo) {
        ASSERT_EQ(Vudcli({"demo", repo.string()}).code, 0);
    });
    const fs::path unit = git.repo() / "H_Peasant.vud";
    // Kept from before any branch, as the base values that later checks count from.
    const CharacterRecord start = ReadUnit(unit);
    const auto commitOn = [&](const std::string& branch,
                              const std::function<void(CharacterRecord&)>& edit) {
        // Each branch starts from main and not from the branch before it, so main is the common
        // base of both merges.
        ASSERT_EQ(git.Run("git checkout -q -b " + branch + " main").status, 0);
        EditUnitFile(unit, edit);
        ASSERT_EQ(git.Run("git commit -qam " + branch).status, 0);
    };

    // Different fields: a clean merge that has both.
    commitOn("hp", [](CharacterRecord& r) { r.grades[0].hitPoint = 1234; });
    commitOn("grade", [](CharacterRecord& r) {
        // The count is raised first, so the new grade is at count - 1: with 3 grades before, the
        // count becomes 4 and index 3 is filled.
        r.numberOfGrade += 1;
        r.grades[r.numberOfGrade - 1].hitPoint = 4321;
        r.nation = 4;
    });
    // The branch checked out is ours to the merge driver, and the one named in git merge is
    // theirs.
    ASSERT_EQ(git.Run("git checkout -q hp").status, 0);
    // --no-edit keeps git from opening an editor for the merge commit, and 2>&1 puts its error
    // output into the text shown on failure.
    const Shell clean = git.Run("git merge --no-edit grade 2>&1");
    EXPECT_EQ(clean.status, 0) << clean.out;
    CharacterRecord merged = ReadUnit(unit);
    EXPECT_EQ(merged.grades[0].hitPoint, 1234);
    EXPECT_EQ(merged.nation, 4);
    EXPECT_EQ(merged.numberOfGrade, start.numberOfGrade + 1);
    EXPECT_EQ(merged.grades[start.numberOfGrade].hitPoint, 4321);
    // Empty output means that the merge was committed and left no changed or stray file in the
    // folder.
    EXPECT_EQ(git.Run("git status --porcelain").out, "");
    // git diff, through the README's textconv, shows the merge as the fields it changed.
    const Shell shown = git.Run("git diff main HEAD -- H_Peasant.vud");
    // The dump indents by one space a level: after the plus sign a grade's field has three spaces
    // and a unit's field one.
    EXPECT_NE(shown.out.find("\n+   \"hitPoint\": 1234,"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\n+   \"hitPoint\": 4321,"), std::string::npos);
    EXPECT_NE(shown.out.find("\n+ \"nation\": 4,"), std::string::npos);

    // One field on both branches: git reports the conflict and the file keeps ours there, with
    // the other branch's other change.
    commitOn("ours", [](CharacterRecord& r) { r.grades[0].hitPoint = 300; });
    commitOn("theirs", [](CharacterRecord& r) {
        r.grades[0].hitPoint = 310;
        r.grades[0].moveSpeed = 77;
    });
    ASSERT_EQ(git.Run("git checkout -q ours").status, 0);
    const Shell conflict = git.Run("git merge --no-edit theirs 2>&1");
    EXPECT_NE(conflict.status, 0);
    // The base is the value on main, not the 1234 merged earlier, because these two branches do
    // not contain that merge.
    EXPECT_NE(
        conflict.out.find("grades[0].hitPoint: base " + std::to_string(start.grades[0].hitPoint) +
                          ", ours 300, theirs 310"),
        std::string::npos)
        << conflict.out;
    EXPECT_NE(conflict.out.find("CONFLICT"), std::string::npos);
    // The U filter lists unmerged paths, so git itself holds the file to be in conflict.
    EXPECT_EQ(git.Run("git diff --name-only --diff-filter=U").out, "H_Peasant.vud\n");
    merged = ReadUnit(unit);
    EXPECT_EQ(merged.grades[0].hitPoint, 300);
    EXPECT_EQ(merged.grades[0].moveSpeed, 77);
    const Shell against = git.Run("git diff HEAD -- H_Peasant.vud");
    EXPECT_NE(against.out.find("\n+   \"moveSpeed\": 77,"), std::string::npos) << against.out;
    // HEAD is ours, and the file kept ours' hit points, so they are no difference against it; only
    // the speed taken from theirs is.
    EXPECT_EQ(against.out.find("+   \"hitPoint\""), std::string::npos);
}

}  // namespace
}  // namespace vud::test
