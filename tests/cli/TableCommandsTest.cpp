// vudcli export and import: the tables as tab-separated text, back into the files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/DemoFolder.h"
#include "cli/TableText.h"
#include "core/GameNames.h"
#include "core/TableEngine.h"
#include "data/Cp949.h"
#include "data/FileFormat.h"
#include "data/MenuTable.h"
#include "data/TableColumns.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::string_literals;
using Table = std::vector<std::vector<std::string>>;

// Sends each table of a demo folder out as text and back in through vudcli export and import, and
// checks the files, the messages and the exit codes. The fixture copies the demo folder for every
// test and keeps a snapshot of it; a test exports a table, edits its cells with Parse and Text,
// imports it and reads the files again. Exit 0 means done or nothing to change, 1 a dry run that
// found changes, and 2 a refusal, after which the folder must equal the snapshot.
struct CliRun {
    int code;
    std::string out, err;
};

CliRun Vudcli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Splits at line ends and tabs only, without undoing quotes or escapes, so tests see the cells
// just as they were printed. Lines with quoted line breaks are therefore not for this function.
Table Parse(const std::string& text) {
    Table table;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        // Empty cells are kept, also behind the last tab: "a", two tabs and "b" give three cells,
        // the middle one empty.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        table.push_back(cells);
    }
    return table;
}

// The reverse of Parse. It adds no quotes or escapes, so a test that needs them writes them into
// the cell itself.
std::string Text(const Table& table) {
    std::string text;
    for (const auto& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
        text += "\n";
    }
    return text;
}

// Gives the position counted from 0, while messages count columns from 1. An unknown name fails
// the test but still returns the header's size, which is no valid cell.
std::size_t ColumnOf(const Table& table, const std::string& name) {
    const auto& header = table.front();
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
}

// Every test gets its own copy of the demo folder, so a test may write to it freely. The table to
// import is put beside the copy and not inside it, which keeps it out of the snapshots.
class TableCommands : public ::testing::Test {
protected:
    TableCommands() {
        fs::copy(DemoDir(), work / "demo", fs::copy_options::recursive);
        before = SnapshotOf(Dir(), /*age=*/true);
    }
    std::string Dir() const { return (work / "demo").string(); }
    Table Export(const std::string& table) {
        const CliRun run = Vudcli({"export", table, Dir()});
        EXPECT_EQ(run.code, 0) << run.err;
        return Parse(run.out);
    }
    // Imports a table written to a file; the run.
    CliRun Import(const Table& table, std::vector<std::string> options = {}) {
        return ImportText(Text(table), std::move(options));
    }
    CliRun ImportText(const std::string& text, std::vector<std::string> options = {}) {
        const std::string tsv = (work / "in.tsv").string();
        // Binary mode hands the bytes over as given; the tests of CR and CR LF line ends depend on
        // it. Each call replaces the table of the call before.
        std::ofstream(tsv, std::ios::binary) << text;
        std::vector<std::string> args = {"import", tsv, Dir()};
        args.insert(args.end(), options.begin(), options.end());
        return Vudcli(args);
    }
    // Compares with the state at the start of the test. After an import that wrote something this
    // stays false, so tests that go on from there take a snapshot of their own.
    bool Unchanged() const { return SnapshotOf(Dir()) == before; }
    CharacterRecord Unit(const char* name) const {
        CharacterRecord r;
        // The record starts from its defaults, so it holds defined values before the file is read
        // into it.
        UnitFormat().Reset(r);
        UnitFormat().ReadFile(work / "demo" / name, r);
        return r;
    }

    TempDir work;
    FolderSnapshot before;
};

TEST_F(TableCommands, EveryTableHasItsColumnsAndRowsAndComesBackUnchanged) {
    // The columns that say which record a row is, then (beside grades and levels) the unit's
    // nation and Korean name, as the data tables show them.
    const struct {
        // Some names are in other letter cases, as a table's name is taken in any case.
        const char* name;
        TableKind kind;
        std::vector<std::string> keys;
    } tables[] = {
        {"units", TableKind::Units, {"file", "id"}},
        {"Grades", TableKind::Grades, {"file", "id", "grade", "nation", "charHanName"}},
        {"levels", TableKind::Levels, {"file", "id", "level", "nation", "charHanName"}},
        {"buttons", TableKind::Buttons, {"button"}},
        {"magic", TableKind::Magic, {"entry", "name"}},
        {"upgrades", TableKind::Upgrades, {"entry", "name"}},
        {"abilities", TableKind::Abilities, {"entry", "name"}},
        {"OBJECTTYPES", TableKind::ObjectTypes, {"entry", "name"}},
    };
    MenuTable menu;
    MenuFormat().ReadFile(work / "demo" / MenuFormat().fixedName(), menu);
    MuaTable mua;
    MuaFormat().ReadFile(work / "demo" / MuaFormat().fixedName(), mua);
    // The rows to expect are counted from the files themselves, independently of the export.
    int units = 0, grades = 0, levels = 0;
    for (int u = 0; u < kCharacterIdCount; ++u) {
        // An ID without a file has an empty name. Joined to the folder, that gives the folder's
        // own path, which exists, so without the first test it would be counted as a unit.
        if (UnitFileTable[u][0] == '\0' || !fs::exists(work / "demo" / UnitFileTable[u])) continue;
        const CharacterRecord r = Unit(UnitFileTable[u]);
        ++units;
        grades += r.numberOfGrade;
        levels += r.numberOfLevel;
    }
    // Indexed by the number of the TableKind, so the order here has to follow that enum.
    const int rows[] = {units,          grades,           levels,           menu.buttonCount,
                        mua.magicCount, mua.upgradeCount, mua.abilityCount, mua.objectTypeCount};
    for (const auto& t : tables) {
        const Table table = Export(t.name);
        ASSERT_FALSE(table.empty()) << t.name;
        std::vector<std::string> header = t.keys;
        for (const TableColumn& c : TableColumns(t.kind)) header.push_back(c.name);
        EXPECT_EQ(table.front(), header) << t.name;
        // One line less for the header.
        EXPECT_EQ(static_cast<int>(table.size()) - 1, rows[static_cast<int>(t.kind)]) << t.name;
        const CliRun run = Import(table);
        EXPECT_EQ(run.code, 0) << t.name << run.err;
        // An import prints a line for each changed cell, so no output means that every value came
        // back equal.
        EXPECT_EQ(run.out, "") << t.name;
    }
    EXPECT_TRUE(Unchanged());  // nothing written, no backup folder
    EXPECT_EQ(Export("grades")[1][0], "H_Peasant.vud");
    EXPECT_EQ(Export("magic")[1][1], kMagicNames[0]);
}

TEST_F(TableCommands, ChangedCellsArePrintedAndWrittenAndReadBackTheSame) {
    Table grades = Export("grades");
    const std::size_t hitPoint = ColumnOf(grades, "hitPoint");
    const std::size_t title = ColumnOf(grades, "gradeTitle");
    // The header is row 0, so row 1 is grades[0] of the first unit and row 2 is grades[1].
    grades[1][hitPoint] = "4321";
    // After C++ has read the literal, the cell holds a backslash and a t, then two backslashes:
    // the table's escapes for a tab and for one backslash.
    grades[2][title] = "새 이름\\t둘\\\\";  // Korean, a tab and a backslash
    CliRun run = Import(grades, {"--dry-run"});
    // The dry run found changes, so it ends with 1 where the real import below ends with 0.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Unchanged());
    const std::string expected = std::string(UnitFileTable[0]) + ": grades[0].hitPoint: " +
                                 std::to_string(Unit(UnitFileTable[0]).grades[0].hitPoint) +
                                 " -> 4321\n";
    EXPECT_THAT(run.out, HasSubstr(expected));
    EXPECT_THAT(run.out, HasSubstr("grades[1].gradeTitle: "));
    EXPECT_THAT(run.out, HasSubstr(" -> \"새 이름\\t둘\\\\\""));

    run = Import(grades);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Unit(UnitFileTable[0]).grades[0].hitPoint, 4321);
    // Stored in the field are a real tab and a single backslash.
    EXPECT_EQ(FieldToUtf8(Unit(UnitFileTable[0]).grades[1].gradeTitle), "새 이름\t둘\\");
    // The whole table is compared, so the escapes come out as they went in and no other cell has
    // moved.
    EXPECT_EQ(Export("grades"), grades);
    EXPECT_TRUE(fs::is_directory(work / "demo" / ".vudtool-backup"));
    // Only the changed file was written.
    for (const auto& [name, file] : SnapshotOf(Dir())) {
        // Passes over the changed file and the entries for folders, whose names end in a slash.
        // For a file that was not there before, at() throws, so a stray new file fails the test as
        // well.
        if (name == UnitFileTable[0] || name.ends_with('/')) continue;
        EXPECT_EQ(file, before.at(name)) << name;
    }

    // A list value as its number, a subset of columns in another order.
    const CliRun units = ImportText(std::string("nation\tfile\n1\t") + UnitFileTable[1] + "\n");
    EXPECT_EQ(units.code, 0) << units.err;
    // The header had nation before file and left out the other columns: columns are found by name,
    // and fields without a column are not touched.
    EXPECT_EQ(Unit(UnitFileTable[1]).nation, 1);
}

TEST_F(TableCommands, TextsNeedingCareComeBackAsTheyWere) {
    Table buttons = Export("buttons");
    const std::size_t info = ColumnOf(buttons, "cmdInfo");
    // Quoted as a spreadsheet needs them; the last is bytes that are no clean text.
    buttons[1][info] = "\"007\"";
    buttons[2][info] = "\"=1+1\"";
    buttons[3][info] = "\"A\"\"B\"";
    // Two digits for 41, 252 zeros and two for 42 make 256 hex digits, the 128 bytes of the field.
    // The last byte is not zero although a zero comes early, so as plain text it would be lost.
    buttons[4][info] = "\\hex:41" + std::string(2 * 128 - 4, '0') + "42";
    ASSERT_EQ(Import(buttons).code, 0);
    const Table again = Export("buttons");
    // The export puts the quotes back, so a second trip through a spreadsheet starts from the same
    // cell.
    EXPECT_EQ(again[1][info], "\"007\"");
    EXPECT_EQ(again[2][info], "\"=1+1\"");
    EXPECT_EQ(again[3][info], "\"A\"\"B\"");
    EXPECT_EQ(again[4][info], buttons[4][info]);
    // Exit 0 from a dry run means no difference, so the exported text stands for exactly the bytes
    // stored.
    EXPECT_EQ(Import(again, {"--dry-run"}).code, 0);
}

// A field takes what the editor takes: a value outside its limits, a name its list does not
// have, another row's ID are refused with their reason (nothing written, exit 2), never clamped;
// list names are taken in any letter case as well as their numbers; a count changes the entries
// in use, as the count boxes do.
TEST_F(TableCommands, ImportTakesWhatTheEditorTakesAndRefusesTheRest) {
    const std::string peasant = UnitFileTable[0];
    const struct {
        std::string text;
        const char* refused;  // the error after "in.tsv:2:2: "; null when taken
    } cases[] = {
        {"file\tnumberOfGrade\n" + peasant + "\t0\n", "numberOfGrade must be 1 to 30"},
        {"file\tnumberOfGrade\n" + peasant + "\t31\n", "numberOfGrade must be 1 to 30"},
        {"file\tnumberOfLevel\n" + peasant + "\t-1\n", "numberOfLevel must be 1 to 30"},
        {"file\tcommandCount\n" + peasant + "\t1001\n", "commandCount must be 0 to 1000"},
        {"file\tcharacterId\n" + peasant + "\t5\n",
         "characterId must be the row's own (ID_HUMAN_PEASANT)"},
        {"file\tnation\n" + peasant + "\t77\n", "nation must be one of Human, Devil"},
        {"file\tnation\n" + peasant + "\tAngel\n",
         "nation: \"Angel\" is not a name of its list nor an integer"},
        {"file\tnation\n" + peasant + "\tdevil\n", nullptr},
        {"file\tattackStyle\n" + peasant + "\tAll\n", nullptr},
        {"file\tcommandCount\n" + peasant + "\t2\n", nullptr},
    };
    // The cases run on one folder, and those that are taken change it. Each refusal is therefore
    // compared with the folder as it was just before, not with the fixture's snapshot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FolderSnapshot was = SnapshotOf(Dir());
        const CliRun run = ImportText(c.text);
        if (c.refused) {
            EXPECT_EQ(run.code, 2);
            EXPECT_THAT(run.err, HasSubstr(std::string("in.tsv:2:2: ") + c.refused));
            EXPECT_EQ(SnapshotOf(Dir()), was);
        } else {
            EXPECT_EQ(run.code, 0) << run.err;
        }
    }
    // The three accepted cases have added up by now: each changed one field and left the ones set
    // before it.
    const CharacterRecord r = Unit(UnitFileTable[0]);
    EXPECT_EQ(r.nation, NationDevil);
    EXPECT_EQ(r.attackStyle, 2);
    EXPECT_EQ(r.commandCount, 2);

    // The buttons' lists by their names, as the Button page shows them.
    const CliRun buttons = ImportText("button\tcompareOp1\tcompareOp2\tjoinOp1\n1\tNil\t<=\tOr\n");
    EXPECT_EQ(buttons.code, 0) << buttons.err;
    MenuTable menu;
    MenuFormat().ReadFile(work / "demo" / MenuFormat().fixedName(), menu);
    // Buttons are numbered from 1 in the table, so row 1 is buttons[0]; the entries of the magic
    // table further down start at 0.
    EXPECT_EQ(menu.buttons[0].compareOp1, CompareNil);
    EXPECT_EQ(menu.buttons[0].compareOp2, CompareLessEqual);
    EXPECT_EQ(menu.buttons[0].joinOp1, 1);
    // Four tables have entry as their key column, so --table says which one is meant.
    const CliRun magic = ImportText("entry\tmagicStyleA\n0\tUnit Group\n", {"--table", "magic"});
    EXPECT_EQ(magic.code, 0) << magic.err;
}

// The data tables' whole-row copy (the fixed columns with the unit's nation and name beside its
// grades, list names) imports as it is; a changed unit's fact beside a grade is refused.
TEST_F(TableCommands, TheTablesCopyOfWholeRowsImports) {
    Table grades = Export("grades");
    const std::size_t nation = ColumnOf(grades, "nation");
    EXPECT_EQ(grades[1][ColumnOf(grades, "id")], "ID_HUMAN_PEASANT");
    EXPECT_EQ(grades[1][nation], "Human");
    // Leaves the header and the first two grades: a table may hold just some of the records, and
    // the others keep their values.
    grades.resize(3);
    grades[1][ColumnOf(grades, "hitPoint")] = "4321";
    // The id and nation cells are there but hold what the unit has, so they do not stand in the
    // way of the changed hit points.
    EXPECT_EQ(Import(grades, {"--dry-run"}).code, 1);
    grades[2][nation] = "Devil";
    const CliRun run = Import(grades);
    // The hit points changed in row 1 are good, yet the refused cell in row 2 stops them too: an
    // import is written whole or not at all.
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err, HasSubstr("nation is the unit's: change it in the units table"));
    EXPECT_TRUE(Unchanged());
}

TEST_F(TableCommands, ErrorsNameTheirLineAndColumnAndWriteNothing) {
    const Table grades = Export("grades");
    const std::size_t hitPoint = ColumnOf(grades, "hitPoint");
    const std::size_t title = ColumnOf(grades, "gradeTitle");
    const std::size_t last = grades.size();  // the line of the last row
    const struct {
        const char* what;
        std::function<void(Table&)> change;
        // Only the start of the place is compared, so "3:" accepts any column, as for the line
        // with a missing cell.
        std::string where;  // "LINE:COLUMN"
        const char* message;
    } cases[] = {
        {"not an integer", [&](Table& t) { t[2][hitPoint] = "12x"; },
         "3:" + std::to_string(hitPoint + 1), "not an integer"},
        {"beyond int32", [&](Table& t) { t[2][hitPoint] = "2147483648"; },
         "3:" + std::to_string(hitPoint + 1), "hitPoint must be -2147483648 to 2147483647"},
        {"too long for the field", [&](Table& t) { t[2][title] = std::string(40, 'x'); },
         "3:" + std::to_string(title + 1), "holds 31"},
        {"unknown column", [&](Table& t) { t[0][hitPoint] = "hitPiont"; },
         "1:" + std::to_string(hitPoint + 1), "no column \"hitPiont\""},
        {"duplicate record", [&](Table& t) { t.push_back(t[1]); }, std::to_string(last + 1) + ":1",
         "the same record as line 2"},
        {"ragged line", [&](Table& t) { t[2].pop_back(); }, "3:", "cells; the header has"},
        {"grade beyond the count", [&](Table& t) { t[1][ColumnOf(t, "grade")] = "29"; }, "2:1",
         "no such record"},
        {"unit without a file", [&](Table& t) { t[1][0] = "NoSuchUnit.vud"; }, "2:1",
         "no such record"},
        {"error on the last line", [&](Table& t) { t.back()[hitPoint] = "-"; },
         std::to_string(last) + ":" + std::to_string(hitPoint + 1), "not an integer"},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy, so an error cannot carry over into the next one.
        Table table = grades;
        table[5][hitPoint] = "1";  // a good change beside the error is not written either
        c.change(table);
        const CliRun run = Import(table);
        EXPECT_EQ(run.code, 2) << c.what;
        EXPECT_THAT(run.err, HasSubstr("in.tsv:" + c.where)) << c.what << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.what << "\n" << run.err;
        EXPECT_TRUE(Unchanged()) << c.what;
    }
    // An int16 field takes no more than its range.
    Table types = Export("objecttypes");
    // The number fits an int32 but not this field, where 40000 would wrap round to -25536.
    types[1][ColumnOf(types, "landPercent[0]")] = "40000";
    const CliRun run = Import(types);
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err, HasSubstr("landPercent[0] must be -32768 to 32767"));
    EXPECT_TRUE(Unchanged());
}

// Control bytes of a cell, a header or a file name reach standard error only as escapes.
TEST_F(TableCommands, ControlBytesInTheTableAreShownEscaped) {
    const std::string unit = UnitFileTable[0];
    // The text holds the real control bytes, while the raw strings in says hold their visible
    // escapes, such as the four characters \x1b. The s suffix matters where a text has a zero
    // byte: a plain literal would end there when made into a string.
    const struct {
        const char* what;
        std::string text;
        std::string says;  // after "in.tsv:LINE:COLUMN: "
    } cases[] = {
        {"a header name", "file\tnation\tna\x1b[31mtion\0\r!\n"s + unit + "\t1\t2\n",
         R"(1:3: no column "na\x1b[31mtion\x00\r!" in units)"},
        {"a number cell", "file\tnation\n" + unit + "\t1\x1b[31m\0\rx\n"s,
         R"(2:2: nation: "1\x1b[31m\x00\rx" is not a name of its list nor an integer)"},
        {"a record's key", "file\tnation\nH_\x1b[2J\x7f.vud\t1\n",
         R"(2:1: no such record in )" + Dir() + R"( (file H_\x1b[2J\x7f.vud))"},
        {"an unknown escape", "file\tcharacterName\n" + unit + "\t\\\x1b\n",
         R"(2:2: characterName: unknown escape \\x1b)"},
    };
    for (const auto& c : cases) {
        const CliRun run = ImportText(c.text);
        EXPECT_EQ(run.code, 2) << c.what;
        EXPECT_THAT(run.err, HasSubstr("in.tsv:" + c.says)) << c.what << "\n" << run.err;
        // Counts bytes below 0x20 other than the line end, and 0x7f. The test for b >= 0 leaves
        // out bytes of UTF-8 text, which are negative where char is signed.
        EXPECT_EQ(
            std::count_if(run.err.begin(), run.err.end(),
                          [](char b) { return (b >= 0 && b < 0x20 && b != '\n') || b == 0x7f; }),
            0)
            << c.what << "\n"
            << run.err;
        EXPECT_TRUE(Unchanged()) << c.what;
    }
    // The file's own name and a table's.
    const std::string named = (work / "in\x1b[31m\r.tsv").string();
    // No such file was made, so the import fails on opening it and has to print the name.
    CliRun run = Vudcli({"import", named, Dir()});
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err, HasSubstr(R"(in\x1b[31m\r.tsv: cannot open)")) << run.err;
    run = Vudcli({"import", named, Dir(), "--table", "\x1b[2J"});
    // The file is still missing, but the message is about the table alone: its name is checked
    // before the file is opened.
    EXPECT_EQ(run.err, "vudcli import: unknown table \"\\x1b[2J\"\n");
}

// Text that is not tab-separated UTF-8 with LF or CR LF line ends is told for what it is, and
// nothing is written.
TEST_F(TableCommands, TextFilesOfOtherFormsAreToldWhatTheyAre) {
    const std::string text = "file\tnation\n" + std::string(UnitFileTable[0]) + "\t3\n";
    const auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string wide;
        // An ASCII character in UTF-16 is its own byte and a zero byte, with the zero first in
        // big-endian order.
        for (char c : ascii) wide += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return wide;
    };
    std::string crOnly = text;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    std::string commas = text;
    std::replace(commas.begin(), commas.end(), '\t', ',');
    const std::string kUtf16 = "in.tsv: the file is UTF-16 text; save it as UTF-8";
    // The message is compared only up to here, so what it says after that is left open.
    const std::string kNoTabs = "in.tsv:1:1: the header line has no tabs: a spreadsheet saved the";
    const struct {
        const char* what;
        std::string text;
        std::string says;
    } cases[] = {
        {"UTF-16 LE with a byte order mark", "\xFF\xFE" + utf16(text, false), kUtf16},
        {"UTF-16 BE with a byte order mark", "\xFE\xFF" + utf16(text, true), kUtf16},
        {"UTF-16 LE", utf16(text, false), kUtf16},
        {"UTF-16 BE", utf16(text, true), kUtf16},
        {"CR line ends", crOnly,
         "in.tsv: the lines end in CR only; save it with LF or CR LF line ends"},
        {"commas", commas, kNoTabs},
        {"semicolons, quoted", "\"file\";\"nation\"\nH_Peasant.vud;3\n", kNoTabs},
        {"one unknown name", "hitpoints\n3\n", kNoTabs},
    };
    for (const auto& c : cases) {
        const CliRun run = ImportText(c.text);
        EXPECT_EQ(run.code, 2) << c.what;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.what << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr("nothing was written")) << c.what;
        // Without a check of the file's form, the header would merely match no table, and that
        // message would not tell the user what to change.
        EXPECT_THAT(run.err, Not(HasSubstr("no table"))) << c.what << "\n" << run.err;
        EXPECT_TRUE(Unchanged()) << c.what;
    }
    // One column is a table too: a header with no tab that names a key column.
    const CliRun one = ImportText("file\n" + std::string(UnitFileTable[0]) + "\n");
    // With only the key column there is nothing to change, so the import succeeds and writes
    // nothing.
    EXPECT_EQ(one.code, 0) << one.err;
    // A table whose only line ends in CR is one line.
    const CliRun header = ImportText("file\tnation\r");
    EXPECT_EQ(header.code, 0) << header.err;
    EXPECT_TRUE(Unchanged());
}

// A file far larger than any table (100 MB of tabs, or a line of 8 MB) is refused at the row
// beyond the limits, with its line and cell, without being read whole; nothing is written.
TEST_F(TableCommands, AHugeLineIsRefusedAtItsLineAndCell) {
    const std::string unit = UnitFileTable[0];
    // The limit for a header is worked out from the tables, so the expected cell number, widest +
    // 1, keeps up when a table gains columns.
    std::size_t widest = 0;  // the most columns of a table
    for (TableKind kind : kTableKinds)
        widest = std::max(widest, static_cast<std::size_t>(TableColumnCount(kind)));
    const struct {
        const char* what;
        std::string start;
        char filler;
        std::size_t megabytes;
        std::string says;
    } cases[] = {
        {"a header of tabs", "", '\t', 100,
         "in.tsv:1:" + std::to_string(widest + 1) + ": more than " + std::to_string(widest) +
             " cells: no table has as many columns"},
        {"a row of tabs", "file\tnation\n" + unit + "\t1\n" + unit, '\t', 100,
         "in.tsv:3:3: more cells than the header (2)"},
        {"a long cell", "file\tnation\n" + unit + "\t", 'x', 8,
         "in.tsv:2:2: the line is longer than 1048576 bytes"},
        {"a quoted cell never closed", "file\tnation\n" + unit + "\t\"", '\n', 8,
         "in.tsv:2:2: the quoted cell is longer than 1048576 bytes"},
    };
    const std::string tsv = (work / "in.tsv").string();
    for (const auto& c : cases) {
        {
            // The block around the stream closes it, so all bytes are in the file before the
            // import opens it.
            std::ofstream out(tsv, std::ios::binary);
            out << c.start;
            // One block is 1048576 bytes, the very limit for a line, so eight of them go well past
            // it.
            const std::string block(std::size_t{1} << 20, c.filler);
            for (std::size_t i = 0; i < c.megabytes; ++i) out << block;
        }
        const CliRun run = Vudcli({"import", tsv, Dir()});
        EXPECT_EQ(run.code, 2) << c.what;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.what << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr("nothing was written")) << c.what;
        EXPECT_TRUE(Unchanged()) << c.what;
    }
    fs::remove(tsv);
}

// A spreadsheet's cell with a tab or a line break is in quotes: it is one cell, and the lines
// after it keep their numbers.
TEST_F(TableCommands, QuotedCellsMayHoldTabsAndLineBreaks) {
    const std::string unit = UnitFileTable[0], other = UnitFileTable[1];
    // The first name is quoted because it holds a line break and a tab. In the second row the
    // outer quotes enclose the cell, and each doubled quote inside stands for one.
    CliRun run =
        ImportText("file\tcharacterName\tnation\n" + unit + "\t\"two\nlines\tand a tab\"\t2\n" +
                   other + "\t\"\"\"quoted\"\"\"\t3\n");
    EXPECT_EQ(run.code, 0) << run.err;
    // The break and the tab are part of the field, and the nation after the closing quote is still
    // read as the third cell.
    EXPECT_EQ(FieldToUtf8(Unit(unit.c_str()).characterName), "two\nlines\tand a tab");
    EXPECT_EQ(FieldToUtf8(Unit(other.c_str()).characterName), "\"quoted\"");
    EXPECT_EQ(Unit(other.c_str()).nation, 3);

    run = ImportText("file\tcharacterName\tnation\n" + unit + "\t\"a\r\nb\"\t1\n" + other +
                     "\tx\ty\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err,
                HasSubstr("in.tsv:4:3: nation: \"y\" is not a name of its list nor an integer"))
        << run.err;
}

}  // namespace
}  // namespace vud::test
