#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "cli/Cli.h"
#include "cli/JsonFormats.h"
#include "data/Cp949.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/UnitFile.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

using cli::Json;
using cli::RunCli;

struct CliRun {
    int code;
    std::string out, err;
};

CliRun Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// One file of each format with Korean text, bytes after terminators and values everywhere.
void WriteSamples(const test::TempDir& dir) {
    auto unit = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*unit);
    unit->characterId = 3;
    SetFieldFromUtf8(unit->charHanName, "궁수");
    std::memcpy(unit->charKanName, "a\0b", 3);
    unit->numberOfGrade = 2;
    unit->grades[1].speed[7] = -70;
    unit->commandCount = 3;
    unit->commandButtonIndex[2] = 12;
    unit->subMenuCount = 0;
    ASSERT_TRUE(SaveUnitFile(dir / "H_Archer.vud", *unit));

    auto mua = std::make_unique<MuaTable>();
    InitMuaTable(*mua);
    mua->magicCount = 67;
    mua->upgradeCount = 148;
    mua->abilityCount = 18;
    mua->objectTypeCount = 112;
    mua->objectTypeRecords[4].attribute = 0x7FFFFFFFu;
    mua->objectTypeRecords[4].landPercent[2] = -300;
    ASSERT_TRUE(SaveMuaFile(dir / "QovMUA.jtp", *mua));

    auto menu = std::make_unique<MenuTable>();
    InitMenuTable(*menu);
    menu->buttonCount = 2;
    SetFieldFromUtf8(menu->buttons[1].cmdInfo, "공격 명령");
    menu->buttons[1].cmdHotkey = -1;
    ASSERT_TRUE(SaveMenuFile(dir / "QovButton.wbx", *menu));
}

TEST(CliTest, DumpThenBuildGivesBackTheSameBytes) {
    test::TempDir dir;
    WriteSamples(dir);
    for (const char* name : {"H_Archer.vud", "QovMUA.jtp", "QovButton.wbx"}) {
        SCOPED_TRACE(name);
        CliRun dump = Cli({"dump", (dir / name).string()});
        ASSERT_EQ(dump.code, 0) << dump.err;
        EXPECT_EQ(dump.err, "");
        WriteText(dir / "dump.json", dump.out);
        const std::string rebuilt =
            std::string("rebuilt") + std::filesystem::path(name).extension().string();
        CliRun build = Cli({"build", (dir / "dump.json").string(), (dir / rebuilt).string()});
        ASSERT_EQ(build.code, 0) << build.err;
        EXPECT_EQ(test::ReadBytes(dir / rebuilt), test::ReadBytes(dir / name));
    }
}

TEST(CliTest, DumpShowsTextAsStringsOrHex) {
    test::TempDir dir;
    WriteSamples(dir);
    CliRun dump = Cli({"dump", (dir / "H_Archer.vud").string()});
    auto j = Json::parse(dump.out);
    EXPECT_EQ(j["format"], "vud");
    EXPECT_EQ(j["version"], 6);
    EXPECT_EQ(j["characterName"], "PEASANT");
    EXPECT_EQ(j["charHanName"], "궁수");
    EXPECT_EQ(j["charKanName"]["hex"].get<std::string>().substr(0, 8), "61006200");
    EXPECT_EQ(j["grades"].size(), 2u);
    EXPECT_EQ(j["grades"][1]["speed"][7], -70);
    EXPECT_EQ(j["commandButtonIndex"], Json({0, 0, 12}));
    EXPECT_EQ(j["subMenuButtonIndex"], Json::array());
}

TEST(CliTest, BuildNamesTheFieldThatDoesNotFit) {
    test::TempDir dir;
    WriteSamples(dir);
    const auto good = Json::parse(Cli({"dump", (dir / "H_Archer.vud").string()}).out);
    struct Case {
        const char* why;
        std::function<void(Json&)> spoil;
        const char* field;
    };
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
        Json j = good;
        c.spoil(j);
        WriteText(dir / "bad.json", j.dump());
        CliRun build = Cli({"build", (dir / "bad.json").string(), (dir / "out.vud").string()});
        EXPECT_EQ(build.code, 2);
        EXPECT_NE(build.err.find(std::string(c.field) + ":"), std::string::npos) << build.err;
        EXPECT_EQ(std::count(build.err.begin(), build.err.end(), '\n'), 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.vud"));
    }
}

TEST(CliTest, DumpRefusesWhatTheEditorWouldNotRead) {
    test::TempDir dir;
    WriteSamples(dir);
    auto bytes = test::ReadBytes(dir / "H_Archer.vud");
    bytes[32] = 7;
    test::WriteBytes(dir / "seven.vud", bytes);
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
    EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 2);

    // Warnings of dump go to stderr and do not change its status.
    CliRun dump = Cli({"dump", (dir / "short.wbx").string()});
    EXPECT_EQ(dump.code, 0);
    EXPECT_NE(dump.err.find("ends early"), std::string::npos);
    EXPECT_EQ(Cli({"check"}).code, 2);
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

}  // namespace
}  // namespace vud::test
