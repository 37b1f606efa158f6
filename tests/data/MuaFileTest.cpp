/*
 * Checks the magic properties file, which has a 52-byte header followed by magic, upgrade, ability
 * and object-type entries in that order. The four counts stand at bytes 36 to 48 and fix where
 * each later section begins, so a wrong count or entry size would shift everything after it.
 * Tables start from their defaults, and BoundTable adds the page counts where a test needs a full
 * file. Hand-written byte streams cover the older layout and counts outside the valid range.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/FileFormat.h"
#include "data/LeStream.h"
#include "data/MuaFile.h"
#include "support/TableCounts.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

using test::I32At;

std::unique_ptr<MuaTable> FreshTable() {
    auto t = std::make_unique<MuaTable>();
    InitMuaTable(*t);
    return t;
}

// The counts that binding the four pages sets.
std::unique_ptr<MuaTable> BoundTable() {
    auto t = FreshTable();
    test::SetPageCounts(*t);
    return t;
}

TEST(MuaFileTest, DefaultsWithThePageCountsGiveTheDocumentedFile) {
    // The page counts are 67, 148, 18 and 112. Entries take 40 bytes in the first three sections
    // and 36 in the last.
    auto bytes = EncodeMuaFile(*BoundTable());
    ASSERT_EQ(bytes.size(), 52u + 40 * 67 + 40 * 148 + 40 * 18 + 36 * 112);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())),
              "Qov magic properties file");
    // The word after the title is 6 here, while the older layout built below carries 5.
    EXPECT_EQ(I32At(bytes, 32), 6);
    EXPECT_EQ(I32At(bytes, 36), 67);
    EXPECT_EQ(I32At(bytes, 40), 148);
    EXPECT_EQ(I32At(bytes, 44), 18);
    EXPECT_EQ(I32At(bytes, 48), 112);
    // Default magic IDs begin at 81, upgrade IDs at 0 and ability IDs at 63, so ability 17 has ID
    // 80.
    EXPECT_EQ(I32At(bytes, 52), 81);                        // magic entry 0
    EXPECT_EQ(I32At(bytes, 52 + 40 * 67 + 40 * 147), 147);  // upgrade entry 147
    const std::size_t abilities = 52 + 40 * (67 + 148);
    EXPECT_EQ(I32At(bytes, abilities + 40 * 17), 80);  // ability entry 17
    const std::size_t objects = abilities + 40 * 18;
    EXPECT_EQ(bytes[objects + 34], 100);  // buildPercent
    EXPECT_EQ(bytes[objects + 35], 0);
    EXPECT_EQ(bytes[objects + 36 * 111 + 34], 100);
}

TEST(MuaFileTest, RoundTripIsByteExactAndAbilityIdsFollowThePosition) {
    test::TempDir dir;
    auto t = BoundTable();
    t->magicEntries[3].mana = 30;
    t->upgradeEntries[100].castGold = -7;
    t->abilityEntries[2].magicStyleB = MagicStyleToggleAttack;
    t->objectTypeRecords[5].attribute = OBJ_TYPE_HERO | OBJ_TYPE_PARALYSIS;
    t->objectTypeRecords[5].airPercent[6] = -1;
    ASSERT_TRUE(MuaFormat().WriteFile(dir / "QovMUA.jtp", *t));
    auto first = test::ReadBytes(dir / "QovMUA.jtp");

    // Ability IDs in the file are replaced by position + 63 when read.
    auto odd = first;
    const std::size_t abilities = 52 + 40 * (67 + 148);
    // Overwrites the low byte of ability 4's ID. Reading gives 4 + 63 = 67 again, which is why the
    // second write can match the first file and not the altered one.
    odd[abilities + 40 * 4] = 200;
    test::WriteBytes(dir / "odd.jtp", odd);

    auto back = FreshTable();
    EXPECT_TRUE(MuaFormat().ReadFile(dir / "odd.jtp", *back).report.clean());
    EXPECT_EQ(back->abilityEntries[4].abilityId, 67);
    EXPECT_EQ(back->objectTypeRecords[5].airPercent[6], -1);
    ASSERT_TRUE(MuaFormat().WriteFile(dir / "again.jtp", *back));
    EXPECT_EQ(test::ReadBytes(dir / "again.jtp"), first);
}

// An older file: 28-byte ability entries, object-type bytes 34-35 without meaning.
std::vector<std::uint8_t> OldFile() {
    ByteWriter w;
    // The title differs from the one the encoder writes, yet the report must be clean, so the
    // title is not checked.
    w.bytes("Something else entirely........", 32);
    w.i32(5);
    w.i32(1);   // magic
    w.i32(1);   // upgrade
    w.i32(18);  // ability
    w.i32(2);   // object types
    for (int i = 0; i < 10; ++i) w.i32(81 + i);
    for (int i = 0; i < 10; ++i) w.i32(i);
    for (int a = 0; a < 18; ++a) {
        w.i32(1000 + a);  // abilityId as stored
        w.i32(a);         // mana
        // ID, mana and these five values make 7 * 4 = 28 bytes. The last of them lands in
        // reserved5.
        for (int r = 1; r <= 5; ++r) w.i32(r);
    }
    for (int o = 0; o < 2; ++o) {
        w.u32(0x10u + o);
        w.i16(3);
        // With the value 3 before them these make 15 words, so an entry is 4 + 30 + 2 = 36 bytes.
        // The last word, 13, is airPercent[6].
        for (int i = 0; i < 14; ++i) w.i16(static_cast<std::int16_t>(i));
        w.u8(0x55);
        w.u8(0x66);
    }
    return w.take();
}

TEST(MuaFileTest, OlderLayoutHas28ByteAbilitiesAndNoBuildPercent) {
    auto file = OldFile();
    ASSERT_EQ(file.size(), 52u + 40 + 40 + 28 * 18 + 36 * 2);
    auto t = FreshTable();
    auto report = DecodeMuaFile(file, *t, 5);
    EXPECT_TRUE(report.clean());
    EXPECT_EQ(t->abilityCount, 18);
    EXPECT_EQ(t->abilityEntries[17].abilityId, 1017);  // kept as read here
    EXPECT_EQ(t->abilityEntries[17].mana, 17);
    EXPECT_EQ(t->abilityEntries[17].reserved5, 5);
    // The older entry has no room for this field or for magicStyleA, so both must come out as 0.
    EXPECT_EQ(t->abilityEntries[17].memorizeDelay, 0);
    EXPECT_EQ(t->abilityEntries[17].magicStyleA, 0);
    EXPECT_EQ(t->objectTypeRecords[1].attribute, 0x11u);
    EXPECT_EQ(t->objectTypeRecords[1].airPercent[6], 13);
    // The stored byte 0x55 must not get through; the default of 100 stays.
    EXPECT_EQ(t->objectTypeRecords[1].buildPercent, 100);
    EXPECT_EQ(t->objectTypeCount, 2);
}

TEST(MuaFileTest, CountsAboveCapacityAreClampedNegativeOnesKept) {
    ByteWriter w;
    w.zeros(32);
    w.i32(6);
    // The surplus entry has to be consumed although it is not kept, or the ability entry would be
    // read 40 bytes too early.
    w.i32(101);  // magic: one too many
    w.i32(-3);   // upgrade
    w.i32(1);    // ability
    w.i32(0);
    for (int i = 0; i < 101; ++i) {
        w.i32(i);
        w.zeros(36);
    }
    w.i32(0);
    w.i32(4242);  // ability 0's memorizeDelay, after the skipped magic entry
    w.zeros(32);
    auto t = FreshTable();
    auto report = DecodeMuaFile(w.data(), *t);
    EXPECT_FALSE(report.endedEarly());
    EXPECT_EQ(t->magicCount, 100);
    EXPECT_EQ(t->magicEntries[99].magicId, 99);
    EXPECT_EQ(t->upgradeCount, -3);
    EXPECT_EQ(t->upgradeEntries[0].upgradeId, 0);
    EXPECT_EQ(t->abilityEntries[0].memorizeDelay, 4242);
    // One issue for the clamped magic count and one for the negative upgrade count.
    EXPECT_EQ(report.issues.size(), 2u);
    // A negative count is written back as it stands, with no entries.
    auto out = EncodeMuaFile(*t);
    EXPECT_EQ(I32At(out, 40), -3);
    // 100 magic entries and one ability entry, with nothing for the count of -3.
    EXPECT_EQ(out.size(), 52u + 40 * 100 + 40);
}

TEST(MuaFileTest, SeventyMagicEntriesAreAllRead) {
    auto t = FreshTable();
    // 70 is above the page count of 67 but below the capacity of 100, so the reader must go by the
    // file's count.
    t->magicCount = 70;
    t->magicEntries[69].mana = 69;
    auto back = FreshTable();
    DecodeMuaFile(EncodeMuaFile(*t), *back);
    EXPECT_EQ(back->magicCount, 70);
    EXPECT_EQ(back->magicEntries[69].mana, 69);
}

TEST(MuaFileTest, ShortFileKeepsDefaultsAndCountsRead) {
    auto full = EncodeMuaFile(*BoundTable());
    // Entry 2 keeps only its first 8 bytes. Its ID, 81 + 2 = 83, is read, while mana lies behind
    // the cut and keeps the 5 set beforehand.
    std::vector<std::uint8_t> part(full.begin(), full.begin() + 52 + 40 * 2 + 8);
    auto t = FreshTable();
    t->magicEntries[2].mana = 5;
    auto report = DecodeMuaFile(part, *t);
    ASSERT_TRUE(report.endedEarly());
    EXPECT_EQ(report.issues.back().offset, 52u + 40 * 2 + 8);
    EXPECT_EQ(t->magicCount, 67);
    EXPECT_EQ(t->magicEntries[2].magicId, 83);
    EXPECT_EQ(t->magicEntries[2].mana, 5);
    EXPECT_EQ(t->objectTypeRecords[0].buildPercent, 100);
}

}  // namespace
}  // namespace vud::test
