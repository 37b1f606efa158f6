// vudcli's icon file parts: demo, icons, dump and check of .ure files.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "cli/DemoData.h"
#include "cli/DemoFolder.h"
#include "core/GameNames.h"
#include "data/CharacterRecord.h"
#include "data/DibBuffer.h"
#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteFile.h"
#include "data/SpriteWriter.h"
#include "data/UnitFile.h"
#include "support/TempDir.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

// Runs vudcli commands and checks their exit status, text output and PNG files against the same
// data read directly through the data library. Most tests call the command line in process through
// Cli(), which keeps the two output streams apart; the last one starts the built program from the
// shell. DemoDir() supplies the intact input, and tests that write or damage files do so in a
// TempDir, so the demo folder stays as it was for the others. The exit statuses expected are 0 for
// success, 1 for a damaged file and 2 for a command that could not be carried out.
struct CliRun {
    int exit;
    std::string out, err;
};

CliRun Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int exit = cli::RunCli(args, out, err);
    return {exit, out.str(), err.str()};
}

// Widens a 5-bit colour value (0 to 31) to 8 bits by repeating its top three bits at the bottom,
// so both ends of the range are reached: 0 stays 0, 16 gives 128 | 4 = 132 and 31 gives 248 | 7 =
// 255.
int Expand5(int v) {
    return (v << 3) | (v >> 2);
}

TEST(DemoCommand, WritesACompleteWorkingDirectory) {
    const auto& dir = DemoDir();
    int units = 0;
    auto record = std::make_unique<CharacterRecord>();
    bool korean = false, severalGrades = false, severalLevels = false;
    for (int id = 0; id < kCharacterIdCount; ++id) {
        // Ids with an empty file name have no unit file, so they are skipped and not counted in
        // units.
        if (UnitFileTable[id][0] == '\0') continue;
        ++units;
        // One record serves all the units, so it is reset before each read; otherwise values of
        // the previous unit could satisfy the checks below.
        InitCharacterRecord(*record);
        const ReadReport r = UnitFormat().ReadFile(dir / UnitFileTable[id], *record).report;
        ASSERT_TRUE(r.clean()) << UnitFileTable[id];
        EXPECT_EQ(UnitFormat().ProbeVersion(test::ReadBytes(dir / UnitFileTable[id])), 6);
        EXPECT_EQ(record->characterId, id);
        EXPECT_NE(record->characterName[0], '\0');
        // The cast matters where char is signed: a byte such as 0xB0 would be negative and never
        // reach 0x80. These three flags gather over the loop, so one unit with each trait is
        // enough.
        korean |= static_cast<unsigned char>(record->charHanName[0]) >= 0x80;
        severalGrades |= record->numberOfGrade > 2;
        severalLevels |= record->numberOfLevel > 2;
        EXPECT_GE(record->commandCount, 1);
    }
    EXPECT_EQ(units, 110);
    EXPECT_TRUE(korean);
    EXPECT_TRUE(severalGrades);
    EXPECT_TRUE(severalLevels);

    auto menu = std::make_unique<MenuTable>();
    InitMenuTable(*menu);
    EXPECT_TRUE(MenuFormat().ReadFile(dir / kMenuFileName, *menu).report.clean());
    EXPECT_GE(menu->buttonCount, 24);

    auto mua = std::make_unique<MuaTable>();
    InitMuaTable(*mua);
    EXPECT_TRUE(MuaFormat().ReadFile(dir / kMuaFileName, *mua).report.clean());
    EXPECT_EQ(mua->magicCount, 67);
    EXPECT_EQ(mua->upgradeCount, 148);
    EXPECT_EQ(mua->abilityCount, 18);
    EXPECT_EQ(mua->objectTypeCount, 112);

    SpriteGroupList icons;
    EXPECT_TRUE(icons.LoadSpriteFile(dir / kSpriteFileName).clean());
    EXPECT_GE(SpriteIconCount(icons.firstGroup), 200);
    for (const SpriteGroup* g = icons.firstGroup; g; g = g->next) {
        EXPECT_GE(g->width, 16);
        EXPECT_LE(g->width, 64);
        EXPECT_GE(g->height, 16);
        EXPECT_LE(g->height, 64);
    }
}

TEST(IconsCommand, OnePngPerIconWithOpacityOrOverBlack) {
    const auto file = DemoDir() / kSpriteFileName;
    test::TempDir out;
    const CliRun rgba = Cli({"icons", file.string(), (out / "rgba").string()});
    ASSERT_EQ(rgba.exit, 0) << rgba.err;
    const CliRun black = Cli({"icons", "--over-black", file.string(), (out / "black").string()});
    ASSERT_EQ(black.exit, 0) << black.err;

    SpriteGroupList icons;
    icons.LoadSpriteFile(file);
    const int count = SpriteIconCount(icons.firstGroup);
    EXPECT_TRUE(std::filesystem::exists(out / "rgba" / "0000.png"));
    // Files are numbered from 0 with four digits. The last index must exist and the one after it
    // must not, which ties the numbering to the count from the loader.
    EXPECT_TRUE(std::filesystem::exists(out / "rgba" /
                                        QString::asprintf("%04d.png", count - 1).toStdString()));
    EXPECT_FALSE(
        std::filesystem::exists(out / "rgba" / QString::asprintf("%04d.png", count).toStdString()));

    // The index runs on across groups, so a first, a middle and a last icon also test how it is
    // mapped to a group and frame.
    for (int index : {0, 70, count - 1}) {
        const SpriteFrame* frame = SpriteFrameByIconIndex(icons.firstGroup, index);
        ASSERT_NE(frame, nullptr);
        const std::string name = QString::asprintf("%04d.png", index).toStdString();
        const QImage withAlpha(QString::fromStdString((out / "rgba" / name).string()));
        const QImage overBlack(QString::fromStdString((out / "black" / name).string()));
        // The sizes are asserted, not just expected, because the pixel loop below reads the images
        // at the frame's coordinates.
        ASSERT_EQ(withAlpha.width(), frame->width);
        ASSERT_EQ(withAlpha.height(), frame->height);
        EXPECT_TRUE(withAlpha.hasAlphaChannel());
        EXPECT_FALSE(overBlack.hasAlphaChannel());

        std::vector<std::uint16_t> pixels;
        std::vector<std::uint8_t> alpha;
        // The unpacked arrays are the reference for the PNG with opacity, one entry per pixel, row
        // after row without padding.
        UnpackSpriteFrame(*frame, pixels, alpha);
        auto buffer = AllocDibBuffer(frame->width, frame->height);
        // The reference for the other PNG is the packed sprite drawn at 0,0 onto a buffer cleared
        // to black, with the whole frame as the clip area.
        ClearDibBuffer(frame->width, frame->height, buffer.get(), 0);
        BlitPackedSprite(frame->width, frame->height, 0, 0, frame->width, frame->height,
                         buffer.get(), frame->packedPixels.get(), frame->packedAlpha.get());
        // The stride is in bytes and the buffer holds 16-bit words. Its rows can be longer than
        // the frame is wide, so this buffer is indexed by stride and the unpacked arrays by width.
        const std::size_t strideWords = DibStride(frame->width) / 2;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * frame->width + x);
                const std::uint16_t p = pixels[i];
                const QColor c = withAlpha.pixelColor(x, y);
                ASSERT_EQ(c.alpha(), alpha[i]) << index << " " << x << "," << y;
                // The colour of a fully transparent pixel is not compared, only its alpha.
                if (alpha[i] != 0) {
                    // Pixels are 5-5-5 words with red in bits 10 to 14, green in 5 to 9 and blue
                    // in 0 to 4: 0x7C00 gives 31, 0, 0 and so 255, 0, 0.
                    ASSERT_EQ(c.red(), Expand5((p >> 10) & 31));
                    ASSERT_EQ(c.green(), Expand5((p >> 5) & 31));
                    ASSERT_EQ(c.blue(), Expand5(p & 31));
                }
                const std::uint16_t b =
                    buffer[strideWords * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)];
                // Over black every pixel has a definite colour, so here the transparent ones are
                // compared too.
                const QRgb shown = overBlack.pixel(x, y);
                ASSERT_EQ(qRed(shown), Expand5((b >> 10) & 31));
                ASSERT_EQ(qGreen(shown), Expand5((b >> 5) & 31));
                ASSERT_EQ(qBlue(shown), Expand5(b & 31));
            }
    }
}

TEST(IconsCommand, UnreadableFileAndUsage) {
    test::TempDir out;
    EXPECT_EQ(Cli({"icons", (out / "missing.ure").string(), (out / "x").string()}).exit, 2);
    EXPECT_EQ(Cli({"icons", "only-one-argument"}).exit, 2);
    EXPECT_EQ(Cli({"demo"}).exit, 2);
}

TEST(IconFileDumpAndCheck, JsonAndReportedDamage) {
    const auto file = DemoDir() / kSpriteFileName;
    const CliRun dump = Cli({"dump", "--frames", file.string()});
    ASSERT_EQ(dump.exit, 0) << dump.err;
    const auto json = nlohmann::json::parse(dump.out);
    EXPECT_EQ(json["format"], "ure");
    SpriteGroupList icons;
    icons.LoadSpriteFile(file);
    const auto& group = json["groups"][0];
    EXPECT_EQ(group["width"], icons.firstGroup->width);
    EXPECT_EQ(group["tableA"].size(), static_cast<std::size_t>(icons.firstGroup->tableLength));
    const auto& frame = group["frames"][1];
    EXPECT_EQ(frame["iconIndex"], 1);
    // The second frame of the first group, the same one as frames[1] in the JSON; its icon index
    // is 1 because numbering starts with this group.
    const SpriteFrame* f = icons.firstGroup->firstFrame->next;
    EXPECT_EQ(frame["packedPixelWords"], f->packedPixelWords);
    // Each 16-bit word takes four hex digits, low byte first: 0x0102 is written as 0201, and
    // swapping the two pairs gives the number back.
    const std::string hex = frame["packedPixels"];
    ASSERT_EQ(hex.size(), 4u * static_cast<std::size_t>(f->packedPixelWords));
    // The first word (the row length) as little-endian hex.
    EXPECT_EQ(std::stoi(hex.substr(2, 2) + hex.substr(0, 2), nullptr, 16), f->packedPixels[0]);
    EXPECT_EQ(frame["packedAlpha"].get<std::string>().size(),
              2u * static_cast<std::size_t>(f->packedAlphaBytes));
    // The closing quote is part of the search text, so the key packedPixelWords cannot match; the
    // pixel data itself must be absent without --frames.
    EXPECT_FALSE(Cli({"dump", file.string()}).out.find("packedPixels\"") != std::string::npos);

    EXPECT_EQ(Cli({"check", file.string()}).exit, 0);
    test::TempDir dir;
    auto bytes = test::ReadBytes(file);
    // Half the file is enough for the loader to start on but not to finish, which check must
    // report as damage with status 1, not as an unreadable file with 2.
    bytes.resize(bytes.size() / 2);
    test::WriteBytes(dir / "cut.ure", bytes);
    const CliRun check = Cli({"check", (dir / "cut.ure").string()});
    EXPECT_EQ(check.exit, 1);
    EXPECT_NE(check.out.find("ends early"), std::string::npos) << check.out;
}

// Counts regular files directly in dir, not in its subfolders. The folder must exist, or the
// iterator throws.
int CountFiles(const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) n += entry.is_regular_file();
    return n;
}

// Counts newline characters, so a last line without one is not counted.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(IconsCommand, DamagedFilesGetPngsOnlyForTheIconsTheLoaderKept) {
    // Headers of a few hundred bytes that ask for 200 frames of 34885 x 33535, 256 x 21504,
    // 3341 x 3341 or 65535 x 65535 pixels hold no icon: no PNG, a few lines, exit status 1.
    for (const char* name : {"ure-253B-200-frames-34885x33535-icons-abort.ure",
                             "ure-190B-200-frames-256x21504-icons-slow.ure",
                             "ure-130B-fuzz-200-icons-3341x3341-slow.ure",
                             "ure-152B-65535x65535-icons-bad_alloc-abort.ure"}) {
        SCOPED_TRACE(name);
        test::TempDir out;
        const CliRun r = Cli({"icons", test::TestInput("ure", name).string(), out.path().string()});
        EXPECT_EQ(r.exit, 1);
        EXPECT_EQ(CountFiles(out.path()), 0);
        // What the loader worked around, then one line for all the icons left out.
        EXPECT_LT(r.err.size(), 4096u) << r.err;
        EXPECT_NE(r.err.find(": not kept by the loader"), std::string::npos) << r.err;
        // Searching from both ends finds the same place only if the text occurs at most once, so a
        // line per lost icon would fail here.
        EXPECT_EQ(r.err.find("no PNG"), r.err.rfind("no PNG")) << r.err;
        EXPECT_NE(r.out.find("0 icons written"), std::string::npos) << r.out;
    }

    // Two good groups around one whose offsets point outside its data, and a group of no rows.
    SpriteGroupImages good = cli::MakeDemoIconGroup(4, 4, 2, 0, 0, false);
    // With two frames in good, three here and two in flat, the file order good, lost, good, flat
    // numbers the icons 0 to 1, 2 to 4, 5 to 6 and 7 to 8.
    SpriteGroupImages lost = cli::MakeDemoIconGroup(4, 4, 3, 2, 1, false);
    SpriteGroupImages flat;
    flat.width = 4;
    flat.frames.resize(2);
    // The offsets worked out below have no term for table data, so the tables are emptied.
    for (auto* g : {&good, &lost}) g->tableA = g->tableB = g->tableC = {}, g->tableD = {};
    std::vector<std::uint8_t> bytes = EncodeSpriteFile(std::vector{good, lost, good, flat});
    // Four headers of 100 bytes; the second data block follows the first.
    const std::size_t first = 40 + 4 * 100 + 4;
    // Skips the first block: a 4-byte word count, one 4-byte offset for each of its two frames,
    // then the 16-bit words. With a count of 10, second would be 444 + 4 + 8 + 20 = 476.
    const std::size_t second =
        first + 4 + 2 * 4 + 2 * static_cast<std::size_t>(test::I32At(bytes, first));
    // Sets the highest byte of each of the three little-endian frame offsets, making them at least
    // 0x40000000: still positive, but far beyond the data.
    for (std::size_t i = 0; i < 3; ++i) bytes[second + 4 + 4 * i + 3] = 0x40;
    test::TempDir dir;
    test::WriteBytes(dir / "mixed.ure", bytes);
    const CliRun r = Cli({"icons", (dir / "mixed.ure").string(), (dir / "png").string()});
    EXPECT_EQ(r.exit, 1);
    // Lost icons keep their numbers, so the second good group is written as 0005.png and 0006.png,
    // not moved down to 2 and 3.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(
            std::filesystem::exists(dir / "png" / QString::asprintf("%04d.png", i).toStdString()),
            i < 2 || i == 5 || i == 6)
            << i;
    EXPECT_EQ(CountLines(r.err), 3) << r.err;  // the loader's line and one per run of icons
    EXPECT_NE(r.err.find("icons 2 to 4: not kept"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("icons 7 to 8: no pixels (4x0)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("4 icons written"), std::string::npos) << r.out;
}

TEST(DemoCommand, RefusesAFolderThatHoldsDataFilesUnlessForced) {
    test::TempDir dir;
    int n = 0;
    // The last two names are not in the usual case, so the extension has to be recognised in any
    // case, whatever the file is called.
    for (const char* name :
         {"H_Peasant.vud", "QovButton.wbx", "QovMUA.jtp", "MenuIcon.ure", "Mine.VUD", "x.Ure"}) {
        SCOPED_TRACE(name);
        // Each name gets its own folder, so a refusal can come from that file alone. The first,
        // used0, is used again below for the forced run.
        const auto folder = dir / ("used" + std::to_string(n++));
        std::filesystem::create_directory(folder);
        test::WriteBytes(folder / name, {9, 9, 9});
        const CliRun r = Cli({"demo", folder.string()});
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(CountLines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
        // A refusal must leave the folder untouched: the old bytes are still there and no file was
        // added.
        EXPECT_EQ(test::ReadBytes(folder / name), (std::vector<std::uint8_t>{9, 9, 9}));
        EXPECT_EQ(CountFiles(folder), 1);
    }
    // --force writes over the demo's own files; other files are welcome without it.
    const CliRun forced = Cli({"demo", "--force", (dir / "used0").string()});
    EXPECT_EQ(forced.exit, 0) << forced.err;
    // The three bytes planted in used0 have been replaced by a real unit file.
    EXPECT_EQ(UnitFormat().ProbeVersion(test::ReadBytes(dir / "used0" / "H_Peasant.vud")), 6);
    std::filesystem::create_directory(dir / "notes");
    test::WriteBytes(dir / "notes" / "readme.txt", {1});
    EXPECT_EQ(Cli({"demo", (dir / "notes").string()}).exit, 0);
    EXPECT_NE(Cli({"demo", "--help"}).out.find("--force"), std::string::npos);
}

TEST(VudcliProgram, DemoThenIconsFromTheShell) {
    test::TempDir dir;
    const std::string vudcli = VUDCLI_PATH;
    const std::string work = (dir / "demo").string(), png = (dir / "png").string();
    // This has to succeed before the next command, which reads the icon file written here. The
    // shell gets the paths in single quotes, so spaces in them do no harm.
    ASSERT_EQ(std::system((vudcli + " demo '" + work + "' > /dev/null").c_str()), 0);
    ASSERT_EQ(
        std::system(
            (vudcli + " icons '" + work + "/MenuIcon.ure' '" + png + "' > /dev/null").c_str()),
        0);
    EXPECT_TRUE(std::filesystem::exists(dir / "png" / "0000.png"));
}

}  // namespace
}  // namespace vud::test
