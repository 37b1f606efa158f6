/*
 * Runs the command line inside the test process: arguments go to RunCli, and the exit status, the
 * output and the error text come back as one value to compare. Tests write small record files into
 * a temporary folder, pass them through dump, build or check, and compare bytes, parsed JSON or
 * messages. Many start from the same three sample files, whose values are chosen so that later
 * tests can look for them. One test also starts the built program through the shell, because a
 * crash could not be observed from inside the process it ends.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "Version.h"
#include "cli/Cli.h"
#include "cli/JsonFormats.h"
#include "data/Cp949.h"
#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/UnitFile.h"
#include "support/TableCounts.h"
#include "support/TempDir.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

using cli::Json;
using cli::RunCli;

// The two texts are kept apart because the tests hold the tool to it: dump's warnings belong in
// err, check's findings in out.
struct CliRun {
    int code;
    std::string out, err;
};

// The arguments start with the command and leave out the program's name. Each call has its own
// streams, so text from an earlier run cannot satisfy a later check.
CliRun Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// The stream is a temporary, so the file is flushed and closed at the end of this statement and
// the next command reads it whole. An existing file is truncated, which lets the loops use one
// name again and again.
void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// One file of each format with Korean text, bytes after terminators and values everywhere.
void WriteSamples(const test::TempDir& dir) {
    auto unit = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*unit);
    unit->characterId = 2;
    SetFieldFromUtf8(unit->charHanName, "궁수");
    // The bytes 61 00 62 put a letter behind the terminator. A plain string would lose it, so dump
    // has to fall back to hex for this field.
    std::memcpy(unit->charKanName, "a\0b", 3);
    unit->numberOfGrade = 2;
    unit->grades[1].speed[7] = -70;
    // With a count of 3 and just the last index set, the dumped list is 0, 0, 12. The count, not
    // the size of the array, decides how much is shown.
    unit->commandCount = 3;
    unit->commandButtonIndex[2] = 12;
    unit->subMenuCount = 0;
    // A fatal assertion in a helper leaves the helper alone; the calling test goes on and then
    // fails where the file is missing.
    ASSERT_TRUE(UnitFormat().WriteFile(dir / "H_Archer.vud", *unit));

    auto mua = std::make_unique<MuaTable>();
    InitMuaTable(*mua);
    test::SetPageCounts(*mua);
    // The largest value that still fits a signed 32-bit integer, next to a negative number, so
    // that the round trip covers both signs.
    mua->objectTypeRecords[4].attribute = 0x7FFFFFFFu;
    mua->objectTypeRecords[4].landPercent[2] = -300;
    ASSERT_TRUE(MuaFormat().WriteFile(dir / "QovMUA.jtp", *mua));

    auto menu = std::make_unique<MenuTable>();
    InitMenuTable(*menu);
    menu->buttonCount = 2;
    SetFieldFromUtf8(menu->buttons[1].cmdInfo, "공격 명령");
    menu->buttons[1].cmdHotkey = -1;
    ASSERT_TRUE(MenuFormat().WriteFile(dir / "QovButton.wbx", *menu));
}

TEST(CliTest, DumpThenBuildGivesBackTheSameBytes) {
    test::TempDir dir;
    WriteSamples(dir);
    for (const char* name : {"H_Archer.vud", "QovMUA.jtp", "QovButton.wbx"}) {
        SCOPED_TRACE(name);
        CliRun dump = Cli({"dump", (dir / name).string()});
        ASSERT_EQ(dump.code, 0) << dump.err;
        // Warnings go to this stream without changing the status, so the status alone would not
        // show that the samples were read without any.
        EXPECT_EQ(dump.err, "");
        WriteText(dir / "dump.json", dump.out);
        // The new file keeps the extension of the old one. Dump picks the format by extension, and
        // build refuses JSON whose format does not suit the output.
        const std::string rebuilt =
            std::string("rebuilt") + std::filesystem::path(name).extension().string();
        CliRun build = Cli({"build", (dir / "dump.json").string(), (dir / rebuilt).string()});
        ASSERT_EQ(build.code, 0) << build.err;
        EXPECT_EQ(test::ReadBytes(dir / rebuilt), test::ReadBytes(dir / name));
    }
}

// N is deduced from the array, so the text must match the declared size exactly. The copy then
// reaches the last byte and leaves no terminator; a shorter text would be read past its end.
template <std::size_t N>
void Fill(char (&field)[N], const std::string& text) {
    ASSERT_EQ(text.size(), N);
    std::memcpy(field, text.data(), N);
}

TEST(CliTest, TextsThatFillTheirFieldRoundTrip) {
    // No terminator at all: the JSON form must keep every byte (as hex), and build takes it back.
    test::TempDir dir;
    auto unit = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*unit);
    Fill(unit->characterName, std::string(32, 'N'));
    Fill(unit->charHanName, *Utf8ToCp949("가나다라마바사아자차카타파하거너"));  // 16 x 2 bytes
    unit->numberOfGrade = 2;
    Fill(unit->grades[0].gradeTitle, "Grade title of thirty-two bytes!");
    Fill(unit->grades[1].imageFile, std::string(64, 'i'));
    ASSERT_TRUE(UnitFormat().WriteFile(dir / "full.vud", *unit));

    auto menu = std::make_unique<MenuTable>();
    InitMenuTable(*menu);
    menu->buttonCount = 1;
    Fill(menu->buttons[0].cmdInfo, std::string(128, 'c'));
    // The lead byte has no second byte to form a character with, so this text cannot pass through
    // UTF-8 and back. Hex has to carry it.
    Fill(menu->buttons[0].cmdKanInfo, std::string(127, 'k') + '\xB0');  // ends in a lead byte
    ASSERT_TRUE(MenuFormat().WriteFile(dir / "full.wbx", *menu));

    auto mua = std::make_unique<MuaTable>();
    InitMuaTable(*mua);
    mua->magicCount = 2;
    // The lowest 32-bit value has no positive counterpart, so it would show a conversion that goes
    // through the absolute value.
    mua->magicEntries[1].reserved5 = INT_MIN;
    ASSERT_TRUE(MuaFormat().WriteFile(dir / "full.jtp", *mua));

    std::filesystem::copy(test::TestInput("vud", "dumpbuild-name32-no-terminator.vud"),
                          dir / "found.vud");
    for (const char* name : {"full.vud", "full.wbx", "full.jtp", "found.vud"}) {
        SCOPED_TRACE(name);
        const CliRun dump = Cli({"dump", (dir / name).string()});
        ASSERT_EQ(dump.code, 0) << dump.err;
        WriteText(dir / "dump.json", dump.out);
        // full.vud and found.vud both rebuild to rebuilt.vud. This works because each comparison
        // is done before the next round overwrites the file.
        const auto rebuilt = dir / ("rebuilt" + std::filesystem::path(name).extension().string());
        const CliRun build = Cli({"build", (dir / "dump.json").string(), rebuilt.string()});
        ASSERT_EQ(build.code, 0) << build.err;
        EXPECT_EQ(test::ReadBytes(rebuilt), test::ReadBytes(dir / name));
    }
    // Dumped anew because dump.json was last written for found.vud. The letter N is the byte 4e,
    // so 32 of them give 64 hex digits.
    const auto j = Json::parse(Cli({"dump", (dir / "full.vud").string()}).out);
    std::string allN;
    for (int i = 0; i < 32; ++i) allN += "4e";
    EXPECT_EQ(j["characterName"]["hex"], allN);
    EXPECT_EQ(j["charKanName"], "");  // an empty text is still a string
}

TEST(CliTest, DumpShowsTextAsStringsOrHex) {
    test::TempDir dir;
    WriteSamples(dir);
    CliRun dump = Cli({"dump", (dir / "H_Archer.vud").string()});
    auto j = Json::parse(dump.out);
    EXPECT_EQ(j["format"], "vud");
    EXPECT_EQ(j["version"], 6);
    // WriteSamples does not set this name; it is the one InitCharacterRecord leaves in a new
    // record.
    EXPECT_EQ(j["characterName"], "PEASANT");
    EXPECT_EQ(j["charHanName"], "궁수");
    // The first eight digits are four bytes: 61, the terminator 00, the 62 behind it and one more
    // 00.
    EXPECT_EQ(j["charKanName"]["hex"].get<std::string>().substr(0, 8), "61006200");
    EXPECT_EQ(j["grades"].size(), 2u);
    EXPECT_EQ(j["grades"][1]["speed"][7], -70);
    EXPECT_EQ(j["commandButtonIndex"], Json({0, 0, 12}));
    EXPECT_EQ(j["subMenuButtonIndex"], Json::array());
}

// Takes a JSON text that builds, spoils one thing in it and expects a message that gives the path
// of the spoilt field, down to the list index.
TEST(CliTest, BuildNamesTheFieldThatDoesNotFit) {
    test::TempDir dir;
    WriteSamples(dir);
    const auto good = Json::parse(Cli({"dump", (dir / "H_Archer.vud").string()}).out);
    struct Case {
        const char* why;
        std::function<void(Json&)> spoil;
        const char* field;
    };
    // The limits are tight. A string of 32 letters is refused for a 32-byte field because a string
    // needs room for its terminator; the same length without one is written as hex. The hex "00"
    // is one byte where the field has 32, and 4294967296 is 2 to the power 32.
    const Case cases[] = {
        {"text too long", [](Json& j) { j["characterName"] = std::string(32, 'x'); },
         "characterName"},
        {"not CP949", [](Json& j) { j["charHanName"] = "\xF0\x9F\x98\x80"; }, "charHanName"},
        {"bad hex", [](Json& j) { j["charKanName"]["hex"] = "00"; }, "charKanName.hex"},
        {"string for a number", [](Json& j) { j["grades"][1]["hitPoint"] = "9"; },
         "grades[1].hitPoint"},
        {"out of int32", [](Json& j) { j["nation"] = 4294967296LL; }, "nation"},
        {"short fixed array", [](Json& j) { j["reserved"].erase(0); }, "reserved"},
        {"missing key", [](Json& j) { j.erase("farmNum"); }, "farmNum"},
        {"unknown key", [](Json& j) { j["grades"][0]["hitPionts"] = 1; }, "grades[0].hitPionts"},
        {"31 grades",
         [](Json& j) {
             while (j["grades"].size() < 31) j["grades"].push_back(j["grades"][0]);
         },
         "grades"},
        {"other format", [](Json& j) { j["format"] = "wbx"; }, "format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy for each case; otherwise an earlier fault would still be there and could be
        // the one reported.
        Json j = good;
        c.spoil(j);
        WriteText(dir / "bad.json", j.dump());
        CliRun build = Cli({"build", (dir / "bad.json").string(), (dir / "out.vud").string()});
        EXPECT_EQ(build.code, 2);
        // The colon closes the path. Without it, a message about charKanName.hex would also
        // satisfy a search for charKanName.
        EXPECT_NE(build.err.find(std::string(c.field) + ":"), std::string::npos) << build.err;
        EXPECT_EQ(std::count(build.err.begin(), build.err.end(), '\n'), 1);
        // Input is refused before the output appears, so a failed build leaves no partial file. It
        // also keeps the next case from finding one.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.vud"));
    }
}

TEST(CliTest, BuildReportsEveryInputErrorOnOneLine) {
    test::TempDir dir;
    WriteSamples(dir);
    const std::string good = Cli({"dump", (dir / "H_Archer.vud").string()}).out;
    // Well-formed JSON, nested 100 levels deep, so a refusal can come from the depth and not from
    // the syntax.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    struct Case {
        const char* why;
        std::string json;
        const char* says;  // besides the input's name
    };
    // The numbers sit just outside the ranges: 18446744073709551616 is 2 to the power 64, one
    // above the largest unsigned 64-bit value, and -9223372036854775809 is one below the smallest
    // signed one. 1e400 is beyond a double. The last case reopens the good object at its closing
    // brace and adds a key whose escape becomes a real line feed once parsed.
    const Case cases[] = {
        {"a number no type holds", "1e400", "number overflow"},
        {"the same in a field", R"({"format":"vud","characterId":1e400})", "characterId: "},
        {"a negative one", R"({"format":"vud","characterId":-1e400})", "characterId: "},
        {"deep in the record", R"({"format":"vud","grades":[{"hitPoint":1},{"hitPoint":-1e999}]})",
         "grades[1].hitPoint: "},
        {"above int32 as a float", R"({"format":"vud","characterId":1e19})", "characterId: "},
        {"above uint64", R"({"format":"vud","characterId":18446744073709551616})", "characterId: "},
        {"below int64", R"({"format":"vud","characterId":-9223372036854775809})", "characterId: "},
        {"100-deep nesting in a field", R"({"format":"vud","characterId":)" + deep + "}",
         "characterId"},
        {"100-deep nesting", deep, "nesting"},
        {"cut short", good.substr(0, good.size() / 2), "not valid JSON"},
        {"not UTF-8", "{\"format\":\"vud\",\"characterName\":\"\xFF\"}", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"a key with a line break", good.substr(0, good.rfind('}')) + ",\"a\\nb\":1}",
         "unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteText(dir / "bad.json", c.json);
        const CliRun build =
            Cli({"build", (dir / "bad.json").string(), (dir / "out.vud").string()});
        EXPECT_EQ(build.code, 2);
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the message begins with the input's name.
        EXPECT_EQ(build.err.rfind((dir / "bad.json").string() + ": ", 0), 0u) << build.err;
        EXPECT_NE(build.err.find(c.says), std::string::npos) << build.err;
        // Exactly one line feed: the message is ended, and neither a parser's text nor a key from
        // the input has broken it in two.
        EXPECT_EQ(std::count(build.err.begin(), build.err.end(), '\n'), 1) << build.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.vud"));
    }
    // Inputs that cannot be read at all.
    for (const auto& input : {dir.path(), dir / "missing.json"}) {
        const CliRun build = Cli({"build", input.string(), (dir / "out.vud").string()});
        EXPECT_EQ(build.code, 2);
        EXPECT_EQ(build.err.rfind(input.string() + ": cannot read: ", 0), 0u) << build.err;
        EXPECT_EQ(std::count(build.err.begin(), build.err.end(), '\n'), 1) << build.err;
    }
}

// Files that once showed a fault (tests/inputs): a record file that dumps builds a file that
// dumps the same; JSON builds or is refused on one line; the program itself never ends on a
// signal.
TEST(CliTest, KeptInputsDumpAndBuildAgain) {
    test::TempDir dir;
    for (const char* format : {"vud", "jtp", "wbx"})
        for (const auto& input : test::TestInputs(format)) {
            SCOPED_TRACE(input.filename().string());
            const CliRun dump = Cli({"dump", input.string()});
            if (dump.code != 0) continue;  // a version the editor does not read
            WriteText(dir / "dump.json", dump.out);
            const auto rebuilt = dir / (std::string("rebuilt.") + format);
            ASSERT_EQ(Cli({"build", (dir / "dump.json").string(), rebuilt.string()}).code, 0);
            Json first = Json::parse(dump.out),
                 again = Json::parse(Cli({"dump", rebuilt.string()}).out);
            // The older magic file layout keeps the ability IDs it holds; the newest gives them
            // by position.
            if (std::string(format) == "jtp" && first.at("version") != 6) {
                // The key is taken from both sides, so the remaining members of each ability entry
                // are still compared.
                for (Json* j : {&first, &again})
                    for (Json& entry : j->at("abilityEntries")) entry.erase("abilityId");
            }
            // Rebuilding may give the file another version number, so the version is no part of
            // the comparison. It goes last because the condition above still reads it.
            first.erase("version");
            again.erase("version");
            EXPECT_EQ(first, again);
        }
    for (const auto& input : test::TestInputs("json")) {
        SCOPED_TRACE(input.filename().string());
        const CliRun build = Cli({"build", input.string(), (dir / "out.vud").string()});
        // Status 0 is a file built and 2 is input refused; another value would be a failure the
        // tool did not report as its own.
        EXPECT_TRUE(build.code == 0 || build.code == 2);
        EXPECT_LE(std::count(build.err.begin(), build.err.end(), '\n'), 1) << build.err;
        // The quotes keep a path with spaces in one piece. The output is the file of the run
        // above, so an accepted input is built over an existing file here.
        const std::string command = std::string(VUDCLI_PATH) + " build '" + input.string() + "' '" +
                                    (dir / "out.vud").string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        // A shell may turn the signal that ended its child into an ordinary exit status above 128.
        // That passes this check, but then differs from the status of the in-process run below.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), build.code);
    }
}

TEST(CliTest, DumpRefusesWhatTheEditorWouldNotRead) {
    test::TempDir dir;
    WriteSamples(dir);
    auto bytes = test::ReadBytes(dir / "H_Archer.vud");
    // The unit file opens with 32 header bytes, and the version follows, low byte first. Changing
    // this one byte turns 6 into 7.
    bytes[32] = 7;
    test::WriteBytes(dir / "seven.vud", bytes);
    // The same content under an extension that belongs to no format, so the name alone gives dump
    // nothing to choose by.
    test::WriteBytes(dir / "data.txt", bytes);
    EXPECT_EQ(Cli({"dump", (dir / "missing.vud").string()}).code, 2);
    EXPECT_EQ(Cli({"dump", (dir / "data.txt").string()}).code, 2);
    EXPECT_EQ(Cli({"dump", (dir / "seven.vud").string()}).code, 2);
    EXPECT_EQ(Cli({"dump"}).code, 2);
    EXPECT_EQ(Cli({"frobnicate"}).code, 2);
    // The extension decides the format whatever its letter case.
    std::filesystem::copy(dir / "H_Archer.vud", dir / "UPPER.VUD");
    EXPECT_EQ(Cli({"dump", (dir / "UPPER.VUD").string()}).code, 0);
}

TEST(CliTest, CheckReportsEachWorkaroundOnALine) {
    test::TempDir dir;
    WriteSamples(dir);
    auto bytes = test::ReadBytes(dir / "QovButton.wbx");
    // Cuts the file in the middle of its data. The position expected below is 588 and not 600, so
    // the finding does not simply repeat the file's size.
    bytes.resize(600);
    test::WriteBytes(dir / "short.wbx", bytes);

    CliRun clean = Cli({"check", (dir / "H_Archer.vud").string(), (dir / "QovMUA.jtp").string()});
    EXPECT_EQ(clean.code, 0);
    EXPECT_EQ(clean.out, "");

    CliRun found = Cli({"check", (dir / "QovMUA.jtp").string(), (dir / "short.wbx").string(),
                        (dir / "none.vud").string()});
    EXPECT_EQ(found.code, 1);
    EXPECT_NE(found.out.find("short.wbx: file ends early at byte 588"), std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("none.vud: cannot open"), std::string::npos);
    // Three files but two lines: the magic file has no finding and prints nothing, not even its
    // name.
    EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 2);

    // Warnings of dump go to stderr and do not change its status.
    CliRun dump = Cli({"dump", (dir / "short.wbx").string()});
    EXPECT_EQ(dump.code, 0);
    EXPECT_NE(dump.err.find("ends early"), std::string::npos);
    // Status 1 means that something was found, even a file that cannot be opened; 2 is kept for a
    // command given wrongly.
    EXPECT_EQ(Cli({"check"}).code, 2);
}

// What the editor works around when it reads a file is reported the same way: bytes after the
// data, a version no reader knows, counts above the pages' lists, a unit file of another ID.
TEST(CliTest, CheckReportsWhatTheEditorWorksAround) {
    test::TempDir dir;
    WriteSamples(dir);
    // The copy still holds ID 2 inside, while its new name belongs to ID 1. The file itself is
    // intact; it is the pair that disagrees.
    std::filesystem::copy_file(dir / "H_Archer.vud", dir / "H_Footman.vud");
    const struct {
        std::filesystem::path file;
        std::string line;
    } cases[] = {
        {test::TestInput("vud", "open-close-unit-64-bytes-after-record.vud"),
         "64 bytes after the end of the data, from byte 1544; not read"},
        {test::TestInput("wbx", "open-close-menu-version-1-no-header.wbx"),
         "unknown version 0; read with the version 2 layout"},
        {test::TestInput("jtp", "open-close-mua-version-7.jtp"),
         "unknown version 7; read with the older layout"},
        {test::TestInput("jtp", "open-close-mua-counts-70-150-20-115.jtp"),
         "magicCount is 70, but the Magic page lists 67; the entries after the 67th are not "
         "shown and not saved"},
        {dir / "H_Footman.vud",
         "characterId: 2 (ID_HUMAN_ARCHER), but the unit file table gives this file to 1 "
         "(ID_HUMAN_FOOTMAN)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const CliRun r = Cli({"check", c.file.string()});
        EXPECT_EQ(r.code, 1);
        // The line feed at the end makes the finding match to its last word. Other findings for
        // the same file would not fail the test.
        EXPECT_NE(r.out.find(c.file.string() + ": " + c.line + "\n"), std::string::npos) << r.out;
    }
}

// The control characters of a text other than its line feeds: C0 controls, DEL, and C1 controls
// (C2 80 to C2 9F in UTF-8).
int ControlCount(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed; a byte of a Korean letter would then be negative and count as
        // less than 0x20.
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F) ++count;
        // C2 9B counts as one, and C2 A9 does not count. In UTF-8 the byte C2 can only begin a
        // character, so it is not met inside a longer one.
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            ++count;
    }
    return count;
}

// File names, folder names and words given on the command line reach the terminal only as
// escapes, whatever the command: in errors, in check's and lint's findings, in diff's lines.
TEST(CliTest, ControlBytesInNamesAreShownEscaped) {
    test::TempDir dir;
    WriteSamples(dir);
    const std::string bad = "\x1b[31m\r\n\x7f\xC2\x9B";  // a colour, line ends, DEL, C1 CSI
    const std::string shown = R"(\x1b[31m\r\n\x7f\u009b)";
    const std::filesystem::path unit = dir / ("unit" + bad + ".vud");
    std::filesystem::copy_file(dir / "H_Archer.vud", unit);
    const std::filesystem::path other = dir / ("other" + bad);
    std::filesystem::create_directory(other);
    // The unit exists in both folders with equal bytes, so diff has no line for it; the file added
    // next exists on one side and gives diff and lint a name to print.
    std::filesystem::copy_file(unit, other / ("unit" + bad + ".vud"));
    std::filesystem::copy_file(dir / "H_Archer.vud", other / ("only" + bad + ".vud"));
    const std::string missing = (dir / ("missing" + bad)).string();
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"dump", {"dump", missing + ".vud"}, "missing" + shown + ".vud: cannot open"},
        {"dump of an unknown kind", {"dump", missing}, "missing" + shown + ": unknown extension"},
        {"check", {"check", missing + ".vud"}, "missing" + shown + ".vud: cannot open"},
        {"check of an unknown kind", {"check", missing}, "missing" + shown + ": unknown"},
        {"build", {"build", missing, (dir / "out.vud").string()}, "missing" + shown + ": cannot"},
        {"diff", {"diff", unit.string(), missing + ".vud"}, "missing" + shown + ".vud: cannot"},
        {"diff of folders",
         {"diff", dir.path().string(), other.string()},
         "only" + shown + ".vud: added"},
        {"lint", {"lint", missing}, "missing" + shown + ": cannot read the folder"},
        {"lint's findings",
         {"lint", other.string()},
         "only" + shown + ".vud: not a unit of the table"},
        {"icons",
         {"icons", missing + ".ure", dir.path().string()},
         "missing" + shown + ".ure: cannot"},
        {"export", {"export", "units" + bad}, "unknown table \"units" + shown + "\""},
        {"export of a missing folder",
         {"export", "units", missing},
         "missing" + shown + ": not a folder"},
        {"an unknown command", {"units" + bad}, "unknown command 'units" + shown + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = Cli(c.args);
        EXPECT_NE(r.code, 0);
        const std::string both = r.out + r.err;
        EXPECT_NE(both.find(c.says), std::string::npos) << both;
        // Line feeds are not counted since the output has its own. A raw one from a name is caught
        // by the search above, which wants it written as \n.
        EXPECT_EQ(ControlCount(both), 0) << both;
    }
}

TEST(CliTest, HelpForTheToolAndEachCommand) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"dump", "--help"},
                                          {"build", "--help"},
                                          {"check", "--help"},
                                          {"icons", "--help"},
                                          {"demo", "--help"}}) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("usage: vudcli"), std::string::npos);
    }
}

TEST(CliTest, VersionIsTheProjectVersion) {
    const CliRun r = Cli({"--version"});
    EXPECT_EQ(r.code, 0);
    // The whole output is compared, so an extra word or a missing line end fails too.
    EXPECT_EQ(r.out, std::string("vudcli ") + kVersion + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(Cli({"--help"}).out.find("--version"), std::string::npos);
}

}  // namespace
}  // namespace vud::test
