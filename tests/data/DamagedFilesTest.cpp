// Damaged unit, magic and menu files: every cut-off prefix and many random byte changes of a valid
// file must read without touching memory outside the blocks (run under the sanitizers) and leave
// every count within its table.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/UnitFile.h"
#include "support/TableCounts.h"
#include "support/TempDir.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

template <typename Decode>
void ReadEveryDamagedForm(const std::vector<std::uint8_t>& valid, Decode decode) {
    for (std::size_t n = 0; n <= valid.size(); n += (n < 80 ? 1 : 7)) {
        decode(std::vector<std::uint8_t>(valid.begin(), valid.begin() + n));
    }
    std::mt19937 rng(1234);
    for (int round = 0; round < 600; ++round) {
        auto bytes = valid;
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int c = 0; c < changes; ++c) {
            // Mostly the count fields near the front, sometimes anywhere.
            std::size_t at =
                rng() % 2 ? rng() % std::min<std::size_t>(bytes.size(), 256) : rng() % bytes.size();
            bytes[at] = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
        }
        decode(bytes);
    }
}

// Each reader of the format, on fresh defaults; the counts stay within their tables and the block
// can be written again.
void ReadUnitSafely(const std::vector<std::uint8_t>& bytes) {
    for (int version : {kUnitFileVersion, kOldUnitFileVersion}) {
        auto target = std::make_unique<CharacterRecord>();
        InitCharacterRecord(*target);
        DecodeUnitFile(bytes, *target, version);
        ASSERT_GE(target->numberOfGrade, 0);
        ASSERT_LE(target->numberOfGrade, kMaxGrades);
        ASSERT_GE(target->numberOfLevel, 0);
        ASSERT_LE(target->numberOfLevel, kMaxLevels);
        ASSERT_GE(target->commandCount, 0);
        ASSERT_LE(target->commandCount, kMaxListEntries);
        ASSERT_GE(target->subMenuCount, 0);
        ASSERT_LE(target->subMenuCount, kMaxListEntries);
        EncodeUnitFile(*target);
    }
}

void ReadMuaSafely(const std::vector<std::uint8_t>& bytes) {
    for (bool older : {false, true}) {
        auto target = std::make_unique<MuaTable>();
        InitMuaTable(*target);
        if (older)
            DecodeMuaFile(bytes, *target, 5);
        else
            DecodeMuaFile(bytes, *target);
        ASSERT_LE(target->magicCount, kMaxMagicEntries);
        ASSERT_LE(target->upgradeCount, kMaxUpgradeEntries);
        ASSERT_LE(target->abilityCount, kMaxAbilityEntries);
        ASSERT_LE(target->objectTypeCount, kMaxObjectTypeRecords);
        EncodeMuaFile(*target);
    }
}

void ReadMenuSafely(const std::vector<std::uint8_t>& bytes) {
    auto target = std::make_unique<MenuTable>();
    InitMenuTable(*target);
    DecodeMenuFile(bytes, *target);
    ASSERT_GE(target->buttonCount, 1);
    ASSERT_LE(target->buttonCount, kMaxButtons);
    EncodeMenuFile(*target);
}

TEST(DamagedFilesTest, UnitFileCountsStayWithinTheRecord) {
    auto rec = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*rec);
    rec->numberOfGrade = 3;
    rec->numberOfLevel = 4;
    rec->commandCount = 20;
    rec->subMenuCount = 10;
    ReadEveryDamagedForm(EncodeUnitFile(*rec), ReadUnitSafely);
}

TEST(DamagedFilesTest, MagicFileCountsStayWithinTheirTables) {
    auto t = std::make_unique<MuaTable>();
    InitMuaTable(*t);
    test::SetPageCounts(*t);
    ReadEveryDamagedForm(EncodeMuaFile(*t), ReadMuaSafely);
}

TEST(DamagedFilesTest, MenuFileKeepsOneToCapacityButtons) {
    auto t = std::make_unique<MenuTable>();
    InitMenuTable(*t);
    t->buttonCount = 5;
    ReadEveryDamagedForm(EncodeMenuFile(*t), ReadMenuSafely);
}

// Files that once showed a fault (tests/inputs), read by every reader of their format.
TEST(DamagedFilesTest, KeptInputsReadSafely) {
    const struct {
        const char* format;
        void (*read)(const std::vector<std::uint8_t>&);
    } formats[] = {{"vud", ReadUnitSafely}, {"jtp", ReadMuaSafely}, {"wbx", ReadMenuSafely}};
    for (const auto& f : formats)
        for (const auto& path : test::TestInputs(f.format)) {
            SCOPED_TRACE(path.filename().string());
            f.read(test::ReadBytes(path));
        }
}

}  // namespace
}  // namespace vud::test
