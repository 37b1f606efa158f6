// vudcli diff and lint, and the data files shown as text by git.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/DemoFolder.h"
#include "cli/GitRepo.h"
#include "core/GameNames.h"
#include "data/CharacterRecord.h"
#include "data/Cp949.h"
#include "data/FieldStreams.h"
#include "data/FileFormat.h"
#include "data/LeStream.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/RecordFields.h"
#include "data/SpriteFile.h"
#include "data/SpriteWriter.h"
#include "data/UnitFile.h"
#include "support/PlantedProblems.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

using cli::RunCli;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The output is kept as lines because findings are compared as whole lists, order included; the
// error text stays whole for searches.
struct CliRun {
    int code;
    Lines out;
    std::string err;
};

// Line ends are dropped and a final one adds no empty entry: "a\nb\n" gives two lines, and an
// empty text gives none. Whether the last line was ended cannot be seen in the result.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

CliRun Vudcli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, SplitLines(out.str()), err.str()};
}

// Counts line feeds and not pieces of text, so a message without its line end counts as 0 and
// fails a test that wants 1.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// ---- Files built through the data library ----

Bytes UnitBytes(const std::function<void(CharacterRecord&)>& edit) {
    auto r = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*r);
    r->numberOfGrade = 3;
    // The value goes into the grades beyond the count as well, so a test that raises the count
    // brings in grades that are filled the same way. The edit runs after this and can override
    // anything set here.
    for (int g = 0; g < kMaxGrades; ++g) r->grades[g].hitPoint = 45;
    edit(*r);
    return EncodeUnitFile(*r);
}

// The older layout: no load and farmNum, and one value for each group of four in a grade.
struct Version5Writing : fields::Writing {
    // Hides the base's group, which the visiting functions would call otherwise. Values at
    // positions 1 to 3 do not reach the file, so a caller should not expect them back.
    void group(const char*, const std::int32_t (&xs)[4]) { w.i32(xs[0]); }
};

// The sequence of writes is the file layout itself: no names or offsets are stored, so swapping
// two calls shifts what a reader takes for each field. The counts in the record must fit its
// arrays, since the loops trust them.
Bytes Version5Bytes(const CharacterRecord& r) {
    ByteWriter w;
    w.bytes(kUnitFileHeader, 32);
    w.i32(kOldUnitFileVersion);
    w.i32(r.characterId);
    w.bytes(r.characterName, 32);
    w.bytes(r.charHanName, 32);
    w.bytes(r.charKanName, 32);
    for (std::int32_t v : {r.nation, r.numberOfGrade, r.numberOfLevel, r.objectStyle, r.powerGage,
                           r.powerGageDelta, r.objectStyleLayer, r.attackStyle, r.useManaFlag})
        w.i32(v);
    for (std::int32_t v : r.reserved) w.i32(v);
    // The visitor appends to the same writer. That is why direct writes before and after it and
    // the visited grades and levels land in one buffer in file order.
    Version5Writing v{{w}};
    for (int g = 0; g < r.numberOfGrade; ++g) fields::VisitGrade(r.grades[g], v);
    for (int l = 0; l < r.numberOfLevel; ++l) fields::VisitLevel(r.levels[l], v);
    w.i32(r.commandCount);
    v.array("commandReserved", r.commandReserved);
    // Just the counted entries are stored, after the count and the reserved words; the rest of the
    // array has no place in the file.
    for (int i = 0; i < r.commandCount; ++i) w.i32(r.commandButtonIndex[i]);
    w.i32(r.subMenuCount);
    v.array("subMenuReserved", r.subMenuReserved);
    for (int i = 0; i < r.subMenuCount; ++i) w.i32(r.subMenuButtonIndex[i]);
    return w.take();
}

// The counts are small but cover the indices the tests touch: with 8 object type records, index 7
// is the last one. A change beyond a count would not be compared, so an edit that needs more has
// to raise the count itself.
Bytes MuaBytes(const std::function<void(MuaTable&)>& edit) {
    auto t = std::make_unique<MuaTable>();
    InitMuaTable(*t);
    t->magicCount = 5;
    t->upgradeCount = 2;
    t->abilityCount = 3;
    t->objectTypeCount = 8;
    edit(*t);
    return EncodeMuaFile(*t);
}

// Five buttons, so that tests can change some and also count down and still have entries left to
// compare.
Bytes MenuBytes(const std::function<void(MenuTable&)>& edit) {
    auto t = std::make_unique<MenuTable>();
    InitMenuTable(*t);
    t->buttonCount = 5;
    edit(*t);
    return EncodeMenuFile(*t);
}

// Each frame has 2 x 2 = 4 pixels and four values beside them, and each table has one entry for
// each of the two frames. Two groups made here differ in their first pixel alone.
SpriteGroupImages IconGroup(std::uint16_t firstPixel) {
    SpriteGroupImages g;
    g.width = 2;
    g.height = 2;
    g.frames.push_back({{firstPixel, 2, 3, 4}, {255, 255, 255, 255}});
    g.frames.push_back({{5, 6, 7, 8}, {255, 128, 0, 255}});
    g.tableA = {5, 6};
    g.tableB = {1, 1};
    g.tableC = {2, 2};
    g.tableD = {3, 3};
    return g;
}

Bytes IconBytes(const std::function<void(std::vector<SpriteGroupImages>&)>& edit) {
    std::vector<SpriteGroupImages> groups{IconGroup(1)};
    edit(groups);
    return EncodeSpriteFile(groups);
}

// Gives the hex that dump shows for a whole field. Missing bytes count as 0: the three bytes 61 00
// 62 at size 32 give "610062" and then 58 zeros. Bytes beyond the size are left out.
std::string Hex(std::string_view bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // The cast comes before the shift: a negative char would give a negative index into the
        // digits.
        const auto b = static_cast<unsigned char>(i < bytes.size() ? bytes[i] : 0);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Puts raw bytes into a field, zero bytes included, and clears what was there. The caller must not
// pass more than N bytes, as the copy has no limit of its own.
template <std::size_t N>
void SetBytes(char (&field)[N], std::string_view bytes) {
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), bytes.size());
}

template <std::size_t N>
void SetText(char (&field)[N], std::string_view utf8) {
    // Without clearing, a shorter text could leave old letters behind its terminator. "농부" takes 4
    // bytes in CP949, so over "PEASANT" the last two letters could remain, and dump would then
    // show hex.
    std::memset(field, 0, N);
    SetFieldFromUtf8(field, utf8);
}

// ---- diff ----

TEST(DiffCommand, FilePairsGiveTheirDifferencesInDumpOrder) {
    // Generic, so one function serves as the empty edit for the unit, magic and menu records.
    auto unchanged = [](auto&) {};
    // The length is given because a string made from the literal alone would stop at its zero
    // byte.
    const std::string kanHex = Hex(std::string_view("a\0b", 3), 32);
    const std::string titleX = Hex(std::string_view("x\0y", 3), 32);
    const std::string titleZ = Hex(std::string_view("x\0z", 3), 32);
    // Written once in each layout further down. The two files differ in size and bytes, yet the
    // version must be the single difference reported.
    auto version5 = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*version5);
    version5->characterId = 19;
    version5->numberOfGrade = 2;
    version5->grades[1].groundAttackPoint[0] = 12;
    version5->grades[1].armorClass[0] = 3;
    version5->commandButtonIndex[0] = 7;

    const struct {
        const char* why;
        const char* name;
        Bytes oldBytes, newBytes;
        Lines lines;
    } cases[] = {
        {"numbers of the unit, of a grade and of a grade's list",
         "H_Peasant.vud",
         UnitBytes(unchanged),
         UnitBytes([](CharacterRecord& r) {
             // Changed in another order than expected below: the last grade is set before the
             // first, but the lines follow the order of the dump.
             r.nation = 3;
             r.grades[2].hitPoint = 50;
             r.grades[0].speed[3] = -7;
         }),
         {"nation: 0 -> 3", "grades[0].speed[3]: 0 -> -7", "grades[2].hitPoint: 45 -> 50"}},
        {"texts: Korean, hex against a string, hex against hex",
         "H_Peasant.vud",
         UnitBytes([](CharacterRecord& r) {
             // One field goes from hex to a string and the other from hex to hex, because the
             // letter behind the zero byte is gone in the first and merely changed in the second.
             SetBytes(r.charKanName, std::string_view("a\0b", 3));
             SetBytes(r.grades[1].gradeTitle, std::string_view("x\0y", 3));
         }),
         UnitBytes([](CharacterRecord& r) {
             SetText(r.characterName, "농부");
             SetBytes(r.charKanName, "ab");
             SetBytes(r.grades[1].gradeTitle, std::string_view("x\0z", 3));
         }),
         {"characterName: \"PEASANT\" -> \"농부\"",
          "charKanName: {\"hex\":\"" + kanHex + "\"} -> \"ab\"",
          "grades[1].gradeTitle: {\"hex\":\"" + titleX + "\"} -> {\"hex\":\"" + titleZ + "\"}"}},
        {"counts up (grades, list entries) and down (levels)",
         "H_Peasant.vud",
         UnitBytes([](CharacterRecord& r) { r.numberOfLevel = 2; }),
         UnitBytes([](CharacterRecord& r) {
             // A new record has one level and one command. Going from 3 to 5 grades therefore adds
             // indices 3 and 4, from 1 to 3 commands adds 1 and 2, and from 2 levels to 1 removes
             // index 1.
             r.numberOfGrade = 5;
             r.commandCount = 3;
         }),
         {"grades[3]: added", "grades[4]: added", "levels[1]: removed",
          "commandButtonIndex[1]: added", "commandButtonIndex[2]: added"}},
        {"the same unit in version 5 and in version 6",
         "D_Troll.vud",
         Version5Bytes(*version5),
         EncodeUnitFile(*version5),
         {"version: 5 -> 6"}},
        {"magic entry, object type record, unsigned attribute",
         "QovMUA.jtp",
         MuaBytes(unchanged),
         MuaBytes([](MuaTable& t) {
             t.magicEntries[3].mana = 25;
             t.objectTypeRecords[7].landPercent[2] = -300;
             // Above the signed range: it must appear as 2147483649, not as the negative number
             // with the same bits.
             t.objectTypeRecords[7].attribute = 0x80000001u;
         }),
         {"magicEntries[3].mana: 0 -> 25", "objectTypeRecords[7].attribute: 0 -> 2147483649",
          "objectTypeRecords[7].landPercent[2]: 0 -> -300"}},
        {"fewer magic entries, more abilities",
         "QovMUA.jtp",
         MuaBytes(unchanged),
         MuaBytes([](MuaTable& t) {
             t.magicCount = 4;
             t.abilityCount = 4;
         }),
         {"magicEntries[4]: removed", "abilityEntries[3]: added"}},
        {"menu header, texts and hot key; buttons counted down",
         "QovButton.wbx",
         MenuBytes(unchanged),
         MenuBytes([](MenuTable& t) {
             t.reserved[1] = 9;
             t.buttons[0].cmdHotkey = -1;
             SetText(t.buttons[2].cmdInfo, "공격");
             // The count drops to 3, so button 2 is the last one kept and its new text is still
             // compared. Buttons 3 and 4 give one line each, without their fields.
             t.buttonCount = 3;
         }),
         {"reserved[1]: 0 -> 9", "buttons[0].cmdHotkey: 0 -> -1",
          "buttons[2].cmdInfo: \"\" -> \"공격\"", "buttons[3]: removed", "buttons[4]: removed"}},
        {"icon file header tables, a longer table and a new group",
         "MenuIcon.ure",
         IconBytes([](auto&) {}),
         IconBytes([](std::vector<SpriteGroupImages>& g) {
             // Only this table is made longer, but the file keeps one length for the four of them.
             // The other three are therefore reported with an added entry at index 2 as well.
             g[0].tableA = {5, 7, 9};
             g[0].blockA[0] = 0xAB;
             g[0].infoWords[3] = 4;
             // A group without a partner on the old side is a single line, however much it holds.
             g.push_back(IconGroup(9));
         }),
         {"groups[0].tableLength: 2 -> 3", "groups[0].infoWords[3]: 0 -> 4",
          "groups[0].tableA[1]: 6 -> 7", "groups[0].tableA[2]: added", "groups[0].tableB[2]: added",
          "groups[0].tableC[2]: added", "groups[0].tableD[2]: added",
          "groups[0].blockA: \"" + Hex("", 20) + "\" -> \"ab" + Hex("", 19) + "\"",
          "groups[1]: added"}},
    };
    // Two folders, because both files of a pair carry the same name. The names return in later
    // cases, and each case overwrites the files of the one before.
    test::TempDir dir;
    fs::create_directory(dir / "old");
    fs::create_directory(dir / "new");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path oldFile = dir / "old" / c.name, newFile = dir / "new" / c.name;
        test::WriteBytes(oldFile, c.oldBytes);
        test::WriteBytes(newFile, c.newBytes);
        const CliRun r = Vudcli({"diff", oldFile.string(), newFile.string()});
        // Diff returns 0 for equal files, 1 for differences and 2 for errors. The error text is
        // shown on failure to tell the last two apart.
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.out, c.lines);
        EXPECT_EQ(r.err, "");

        // A file against itself must be silent, so a value that dump shows differently from one
        // reading to the next would be caught here.
        for (const fs::path& file : {oldFile, newFile}) {
            const CliRun same = Vudcli({"diff", file.string(), file.string()});
            EXPECT_EQ(same.code, 0) << same.err;
            EXPECT_EQ(same.out, Lines{});
        }
    }
}

// Bytes that the dump does not show still make two files differ, said in one line.
TEST(DiffCommand, BytesOutsideTheFieldsShownDiffer) {
    test::TempDir dir;
    const Bytes unit = UnitBytes([](auto&) {});
    Bytes longer = unit;
    // The longer file begins with the whole of the shorter one, so the first difference is at the
    // shorter one's size, counted from 0.
    longer.insert(longer.end(), 64, 0xEE);
    Bytes header = unit;
    // Still inside the 32 header bytes, which dump does not list as a field.
    header[3] = 'x';
    test::WriteBytes(dir / "a.vud", unit);
    test::WriteBytes(dir / "b.vud", longer);
    test::WriteBytes(dir / "c.vud", header);

    const CliRun r = Vudcli({"diff", (dir / "a.vud").string(), (dir / "b.vud").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, Lines{"(the files differ outside the fields shown: " +
                           std::to_string(unit.size()) + " and " + std::to_string(longer.size()) +
                           " bytes, first at byte " + std::to_string(unit.size()) + ")"});
    const CliRun h = Vudcli({"diff", (dir / "a.vud").string(), (dir / "c.vud").string()});
    EXPECT_EQ(h.code, 1);
    EXPECT_EQ(h.out, Lines{"(the files differ outside the fields shown: " +
                           std::to_string(unit.size()) + " bytes each, first at byte 3)"});
}

TEST(DiffCommand, IconFilesAreComparedWithTheirPixels) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.ure", IconBytes([](auto&) {}));
    test::WriteBytes(dir / "b.URE", IconBytes([](std::vector<SpriteGroupImages>& g) {
                         // This pixel was 6 in the second frame, and the frame's other values stay
                         // as they were.
                         g[0].frames[1].pixels[1] = 0x7C00;
                     }));
    const CliRun r = Vudcli({"diff", (dir / "a.ure").string(), (dir / "b.URE").string()});
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    // Only the path and the opening quote are checked. The values are the packed form of the
    // pixels, which the test leaves to the sprite writer.
    EXPECT_EQ(r.out[0].rfind("groups[0].frames[1].packedPixels: \"", 0), 0u) << r.out[0];
}

TEST(DiffCommand, FoldersByNameWithAddedAndRemovedFiles) {
    test::TempDir dir;
    // Folders whose names end like a unit file, on both sides, must not be taken for files.
    for (const char* side : {"old", "new"}) fs::create_directories(dir / side / "sub.vud");
    auto hitPoint = [](int hp) {
        return UnitBytes([hp](CharacterRecord& r) { r.grades[0].hitPoint = hp; });
    };
    test::WriteBytes(dir / "old" / "A.vud", hitPoint(1));
    test::WriteBytes(dir / "new" / "A.vud", hitPoint(2));
    test::WriteBytes(dir / "old" / "B.wbx", MenuBytes([](auto&) {}));
    test::WriteBytes(dir / "old" / "QovMUA.jtp", MuaBytes([](auto&) {}));
    test::WriteBytes(dir / "new" / "QovMUA.jtp", MuaBytes([](auto&) {}));
    // D.VUD and a.vud are distinct names from the old A.vud, and the text file is passed over.
    // Names sort by their bytes, capitals first, which gives A, B, D, a.
    test::WriteBytes(dir / "new" / "D.VUD", hitPoint(3));
    test::WriteBytes(dir / "new" / "a.vud", hitPoint(3));
    test::WriteBytes(dir / "new" / "notes.txt", {1, 2, 3});

    const CliRun r = Vudcli({"diff", (dir / "old").string(), (dir / "new").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, (Lines{"A.vud: grades[0].hitPoint: 1 -> 2", "B.wbx: removed", "D.VUD: added",
                            "a.vud: added"}));
    EXPECT_EQ(r.err, "");

    const CliRun same = Vudcli({"diff", (dir / "old").string(), (dir / "old").string()});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, Lines{});

    // A file that cannot be read is an error; the other files are still compared.
    Bytes seven = hitPoint(1);
    // The byte behind the 32-byte header is the low byte of the version, so this unit claims
    // version 7.
    seven[32] = 7;
    test::WriteBytes(dir / "new" / "QovMUA.jtp", MuaBytes([](MuaTable& t) { t.upgradeCount = 1; }));
    // The two copies are equal byte for byte and still count as an error, since neither can be
    // read. C sorts before D and Q, so the lines expected for those show that the comparison went
    // on.
    test::WriteBytes(dir / "old" / "C.vud", seven);
    test::WriteBytes(dir / "new" / "C.vud", seven);
    const CliRun broken = Vudcli({"diff", (dir / "old").string(), (dir / "new").string()});
    // The error status wins over the status for differences when a run has both.
    EXPECT_EQ(broken.code, 2);
    EXPECT_EQ(broken.out,
              (Lines{"A.vud: grades[0].hitPoint: 1 -> 2", "B.wbx: removed", "D.VUD: added",
                     "QovMUA.jtp: upgradeEntries[1]: removed", "a.vud: added"}));
    EXPECT_NE(broken.err.find("C.vud: unknown version 7"), std::string::npos) << broken.err;
}

TEST(DiffCommand, ErrorsGiveOneLineAndStatus2) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.vud", UnitBytes([](auto&) {}));
    test::WriteBytes(dir / "b.jtp", MuaBytes([](auto&) {}));
    test::WriteBytes(dir / "a.txt", UnitBytes([](auto&) {}));
    Bytes seven = UnitBytes([](auto&) {});
    seven[32] = 7;
    test::WriteBytes(dir / "seven.vud", seven);
    const std::string a = (dir / "a.vud").string(), folder = dir.path().string();
    const struct {
        const char* why;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"no files", {"diff"}, "usage: vudcli diff OLD NEW"},
        {"one file", {"diff", a}, "usage: vudcli diff OLD NEW"},
        {"three files", {"diff", a, a, a}, "usage: vudcli diff OLD NEW"},
        {"missing file", {"diff", a, (dir / "none.vud").string()}, "none.vud: cannot open"},
        {"missing folder", {"diff", folder, (dir / "none").string()}, "none: cannot open"},
        {"two kinds", {"diff", a, (dir / "b.jtp").string()}, "different kinds"},
        {"unknown extension",
         {"diff", (dir / "a.txt").string(), (dir / "a.txt").string()},
         "a.txt: unknown extension"},
        {"a file and a folder", {"diff", folder, a}, "is a folder"},
        {"a version the editor does not read",
         {"diff", a, (dir / "seven.vud").string()},
         "seven.vud: unknown version 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CliRun r = Vudcli(c.args);
        EXPECT_EQ(r.code, 2);
        // An error must not come with half a result: nothing is printed as a difference.
        EXPECT_EQ(r.out, Lines{});
        EXPECT_EQ(CountLines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// ---- lint ----

TEST(LintCommand, DemoFolderIsClean) {
    // The folder is shared by the tests of this program, so it is only read here; tests that
    // change files work on a copy.
    const CliRun r = Vudcli({"lint", DemoDir().string()});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, Lines{});
    EXPECT_EQ(r.err, "");

    // Without DIR: the current directory.
    const fs::path previous = fs::current_path();
    fs::current_path(DemoDir());
    const CliRun here = Vudcli({"lint"});
    // The current directory belongs to the whole process. It is put back before the checks, so a
    // failing one cannot leave later tests in another folder.
    fs::current_path(previous);
    EXPECT_EQ(here.code, 0);
    EXPECT_EQ(here.out, Lines{});
}

TEST(LintCommand, EachPlantedFindingIsReportedWithItsFileAndPath) {
    const int icons = IconCountIn(DemoDir());
    // The planted cases are worked out from this number, so a count that could not be read, or is
    // too small, ends the test here.
    ASSERT_GT(icons, 10);
    std::vector<PlantedProblem> cases = PlantedDataProblems(icons);
    // What lint says of the files themselves.
    const std::vector<PlantedProblem> fileCases = {
        {"a unit of the table without a file",
         [](const fs::path& dir) { fs::remove(dir / "H_Knight.vud"); },
         {"H_Knight.vud: missing"}},
        {"the magic file missing",
         [](const fs::path& dir) { fs::remove(dir / kMuaFileName); },
         {"QovMUA.jtp: missing"}},
        {"without the icon file, icon indices are not checked",
         [](const fs::path& dir) {
             fs::remove(dir / kSpriteFileName);
             // No icon set can have this index in use here, but without the icon file there is no
             // count to hold it against. The one line expected is the missing file.
             EditMenu(dir, [](MenuTable& t) { t.buttons[0].imageIndex = 100000; });
         },
         {"MenuIcon.ure: missing"}},
        {"a .vud file that no row names, beside other files",
         [](const fs::path& dir) {
             fs::copy_file(dir / "H_Archer.vud", dir / "Extra.vud");
             // Neither this name, whose extension is no longer .vud, nor the folder created next
             // is reported; just the extra unit file is.
             fs::copy_file(dir / "H_Archer.vud", dir / "H_Archer.vud.bak");
             fs::create_directory(dir / "Folder.vud");
         },
         {"Extra.vud: not a unit of the table"}},
        {"two files of one unit whose names differ only in letter case",
         [](const fs::path& dir) { fs::copy_file(dir / "H_Footman.vud", dir / "h_footman.VUD"); },
         {"H_Footman.vud: one unit in 2 files whose names differ only in letter case: "
          "H_Footman.vud, h_footman.VUD (the editor reads H_Footman.vud)",
          "h_footman.VUD: one unit in 2 files whose names differ only in letter case: "
          "H_Footman.vud, h_footman.VUD (the editor reads H_Footman.vud)"}},
        {"a unit file found in another letter case is read under its own name",
         [](const fs::path& dir) {
             fs::rename(dir / "H_Footman.vud", dir / "h_FOOTMAN.Vud");
             // The finding carries the name found on disk, not the one in the unit table, so the
             // user can locate the file.
             EditUnit(dir / "h_FOOTMAN.Vud", [](CharacterRecord& r) { r.nation = 9; });
         },
         {"h_FOOTMAN.Vud: nation: 9 is outside 0 to 5"}},
        {"the fixed files in another letter case are read as they are named",
         [](const fs::path& dir) {
             // EditMenu gets the folder and no file name, so the edit is made while the menu file
             // still has its fixed name.
             EditMenu(dir, [](MenuTable& t) { t.buttons[2].cmdHotkey = 30; });
             fs::rename(dir / kMenuFileName, dir / "QOVBUTTON.WBX");
             fs::rename(dir / kMuaFileName, dir / "qovmua.JTP");
             fs::rename(dir / kSpriteFileName, dir / "menuicon.ure");
         },
         {"QOVBUTTON.WBX: buttons[2].cmdHotkey: 30 is outside -1 to 25"}},
        {"a missing file among data findings, in file name order",
         [](const fs::path& dir) {
             EditMenu(dir, [](MenuTable& t) { t.buttons[2].cmdHotkey = 30; });
             fs::remove(dir / "D_Imp.vud");
         },
         {"D_Imp.vud: missing", "QovButton.wbx: buttons[2].cmdHotkey: 30 is outside -1 to 25"}},
    };
    cases.insert(cases.end(), fileCases.begin(), fileCases.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Lives for one round, so damage done by one case cannot show up in the next.
        test::TempDir dir;
        const fs::path work = dir / "work";
        fs::copy(DemoDir(), work);
        c.plant(work);
        const CliRun r = Vudcli({"lint", work.string()});
        EXPECT_EQ(r.code, c.lines.empty() ? 0 : 1);
        EXPECT_EQ(r.out, c.lines);
        EXPECT_EQ(r.err, "");
    }
}

TEST(LintCommand, ReportsWhatCheckReports) {
    test::TempDir dir;
    const fs::path work = dir / "work";
    fs::copy(DemoDir(), work);
    // The size comes to 56 + 5120 + 100 = 5276 bytes, short of what the menu file holds, so check
    // has something to say about it.
    fs::resize_file(work / kMenuFileName, 56 + 512 * 10 + 100);
    Bytes seven = test::ReadBytes(work / "D_Ogre.vud");
    seven[32] = 7;
    test::WriteBytes(work / "D_Ogre.vud", seven);

    Lines expected;
    // In file name order, the order in which lint prints its lines, since the lists are compared
    // as they stand.
    for (const char* name : {"D_Ogre.vud", kMenuFileName}) {
        const CliRun check = Vudcli({"check", (work / name).string()});
        ASSERT_EQ(check.code, 1);
        ASSERT_FALSE(check.out.empty());
        // Check repeats the path it was given, while lint prints the bare name. Cutting the path
        // and putting the name in front turns "work/D_Ogre.vud: unknown version 7" into lint's
        // form.
        for (const std::string& line : check.out)
            expected.push_back(name + line.substr((work / name).string().size()));
    }
    const CliRun r = Vudcli({"lint", work.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(expected[0].find("D_Ogre.vud: unknown version 7"), std::string::npos);
}

TEST(LintCommand, FolderThatCannotBeReadAndUsage) {
    test::TempDir dir;
    // An existing file, though not a folder, so lint has to refuse it instead of checking it
    // alone.
    test::WriteBytes(dir / "file.vud", {1});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"lint", (dir / "none").string()},
          {"lint", (dir / "file.vud").string()},
          {"lint", dir.path().string(), dir.path().string()}}) {
        const CliRun r = Vudcli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, Lines{});
        EXPECT_EQ(CountLines(r.err), 1) << r.err;
    }
}

TEST(DiffAndLint, HelpExplainsTheOutputForms) {
    const CliRun diff = Vudcli({"diff", "--help"});
    EXPECT_EQ(diff.code, 0);
    // Joined again because the forms are searched in the text as a whole, wherever the help breaks
    // its lines.
    std::string text;
    for (const auto& line : diff.out) text += line + "\n";
    for (const char* form : {"PATH: OLDVALUE -> NEWVALUE", "PATH[i]: added", "PATH[i]: removed",
                             "NAME: ", "NAME: added", "NAME: removed", "Exits 0"})
        EXPECT_NE(text.find(form), std::string::npos) << form;
    const CliRun lint = Vudcli({"lint", "--help"});
    EXPECT_EQ(lint.code, 0);
    text.clear();
    for (const auto& line : lint.out) text += line + "\n";
    for (const char* form :
         {"FILE: PATH: message", "FILE: message", "missing", "not a unit of the table", "Exits 0"})
        EXPECT_NE(text.find(form), std::string::npos) << form;
}

// ---- git ----

TEST(GitTextconv, DiffLogAndDifftoolShowTheFilesAsText) {
    ASSERT_GE(ReadmeGitLines("*.").size(), 4u);
    ASSERT_GE(ReadmeGitLines("git config ").size(), 2u);
    const GitRepo git([](const fs::path& repo) {
        // An assertion inside the callback leaves just the callback. If the demo could not be
        // written, the failure is recorded here and the test goes on.
        ASSERT_EQ(Vudcli({"demo", repo.string()}).code, 0);
    });
    const fs::path repo = git.repo();
    EditUnit(repo / "H_Peasant.vud", [](CharacterRecord& r) { r.grades[0].hitPoint += 1000; });
    // A new file with its extension in capitals: it is shown as text only if the patterns for git
    // match that spelling too.
    fs::copy_file(repo / "QovMUA.jtp", repo / "COPY.JTP");
    ASSERT_EQ(git.Run("git add -A && git commit -qm edit").status, 0);

    auto r = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*r);
    // The value is read back from the edited file, so the expected lines follow from whatever the
    // demo holds: the new number, and the same less 1000.
    ASSERT_TRUE(UnitFormat().ReadFile(repo / "H_Peasant.vud", *r).report.clean());
    const std::string now = std::to_string(r->grades[0].hitPoint);
    const std::string before = std::to_string(r->grades[0].hitPoint - 1000);

    for (const char* command : {"git diff HEAD~1 HEAD", "git log -p -1"}) {
        SCOPED_TRACE(command);
        const Shell shown = git.Run(command);
        EXPECT_EQ(shown.status, 0);
        // The line feed and the sign tie the match to the start of a line, so it is a line taken
        // out and not a mention elsewhere. The comma after the number keeps 45 from matching 450.
        EXPECT_NE(shown.out.find("\n-   \"hitPoint\": " + before + ","), std::string::npos)
            << shown.out;
        EXPECT_NE(shown.out.find("\n+   \"hitPoint\": " + now + ","), std::string::npos);
        EXPECT_NE(shown.out.find("+ \"format\": \"jtp\","), std::string::npos);
        // Git prints these words for a file it does not turn into text, so one file without a
        // converter would show here.
        EXPECT_EQ(shown.out.find("Binary files"), std::string::npos);
    }

    // In this mode git hands the tool two folders with the changed files, so the output is that of
    // a folder diff. The working files equal the last commit, hence the same two changes as above.
    const Shell tool = git.Run("git difftool --dir-diff --no-prompt --tool=vudcli HEAD~1");
    EXPECT_EQ(tool.out, "COPY.JTP: added\nH_Peasant.vud: grades[0].hitPoint: " + before + " -> " +
                            now + "\n");
}

}  // namespace
}  // namespace vud::test
