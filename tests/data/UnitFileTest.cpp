/*
 * Pins down the byte layout of unit files and what a record looks like after being saved, loaded
 * or cut short. The tests start from a reset or a busy record, pass it through EncodeUnitFile and
 * DecodeUnitFile or through files in a temporary directory, and compare bytes at fixed offsets or
 * fields of the target. Decoding writes into an existing record, so whatever a test puts there
 * beforehand is part of its case. Inputs that EncodeUnitFile does not supply here, such as a
 * version 5 file, are put together with ByteWriter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "data/Cp949.h"
#include "data/FileFormat.h"
#include "data/LeStream.h"
#include "data/UnitFile.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

using test::I32At;

// The counts of a reset record are 1, not 0, so even this record encodes with one grade, one level
// and one entry in each list.
std::unique_ptr<CharacterRecord> FreshRecord() {
    auto rec = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*rec);
    return rec;
}

// A record with something in every part, Korean text and bytes after a terminator included.
std::unique_ptr<CharacterRecord> BusyRecord() {
    auto rec = FreshRecord();
    rec->characterId = 17;
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
    // void.
    EXPECT_TRUE(SetFieldFromUtf8(rec->charHanName, "농부"));
    std::memcpy(rec->charKanName, "KAN\0junk", 8);
    rec->nation = NationDevil;
    rec->numberOfGrade = 3;
    rec->numberOfLevel = 2;
    rec->objectStyle = 1;
    rec->powerGage = -5;
    rec->load = 7;
    rec->farmNum = 9;
    rec->useManaFlag = 1;
    for (int i = 0; i < 16; ++i) rec->reserved[i] = 100 + i;
    // Fills the arrays to capacity although the counts stay small (3 grades, 2 levels, 4 and 5
    // list entries), so an encoder that wrote unused entries would change the file size. The hit
    // points 1000 + g tell which grade a value came from.
    for (int g = 0; g < kMaxGrades; ++g) {
        GradeRecord& gr = rec->grades[g];
        std::snprintf(gr.imageFile, sizeof gr.imageFile, "unit%02d.spr", g);
        gr.gradeTitle[20] = 'x';  // after the terminator
        gr.hitPoint = 1000 + g;
        gr.groundAttackPoint[3] = g;
        gr.speed[29] = -g;
        gr.createBaseManaPercent = 50;
    }
    for (int l = 0; l < kMaxLevels; ++l) rec->levels[l] = {l * 10, l, 2, 3, 4};
    rec->commandCount = 4;
    rec->commandReserved[1] = 8;
    for (int i = 0; i < kMaxListEntries; ++i) rec->commandButtonIndex[i] = i;
    rec->subMenuCount = 5;
    for (int i = 0; i < kMaxListEntries; ++i) rec->subMenuButtonIndex[i] = -i;
    return rec;
}

TEST(CharacterRecordTest, ResetRecordHasOnlyTheDefaults) {
    CharacterRecord rec;
    // Dirties the memory first, so a field that InitCharacterRecord skipped would show 0xAB bytes
    // instead of passing as zero by luck.
    std::memset(&rec, 0xAB, sizeof rec);
    InitCharacterRecord(rec);
    EXPECT_EQ(std::string(rec.characterName, 8), std::string("PEASANT\0", 8));
    // The whole 32-byte field is saved, so the bytes behind the terminator must be cleared too.
    for (std::size_t i = 8; i < 32; ++i) EXPECT_EQ(rec.characterName[i], 0);
    EXPECT_EQ(rec.numberOfGrade, 1);
    EXPECT_EQ(rec.numberOfLevel, 1);
    EXPECT_EQ(rec.commandCount, 1);
    EXPECT_EQ(rec.subMenuCount, 1);
    EXPECT_EQ(rec.load, 1);
    EXPECT_EQ(rec.farmNum, 1);
    EXPECT_EQ(rec.grades[29].speed[29], 0);
    EXPECT_EQ(rec.subMenuButtonIndex[999], 0);
    EXPECT_EQ(rec.reserved[15], 0);
}

TEST(UnitFileTest, ResetRecordSavesTo692Bytes) {
    auto bytes = EncodeUnitFile(*FreshRecord());
    // 244 bytes up to the grades, 396 for one grade, 20 for one level, and two lists of 16 each (a
    // count, two reserved values, one entry): 244 + 396 + 20 + 32 = 692.
    ASSERT_EQ(bytes.size(), 692u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 32), "QOV Character AbilityAndAttribut");
    EXPECT_EQ(I32At(bytes, 32), 6);
    EXPECT_EQ(I32At(bytes, 36), 0);
    EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 72),
              std::string("PEASANT") + std::string(25, '\0'));
    EXPECT_EQ(I32At(bytes, 140), 1);  // numberOfGrade
    EXPECT_EQ(I32At(bytes, 172), 1);  // load
    EXPECT_EQ(I32At(bytes, 176), 1);  // farmNum
}

TEST(UnitFileTest, WritesOnlyTheEntriesInUseInTheFileOrder) {
    auto rec = BusyRecord();
    auto bytes = EncodeUnitFile(*rec);
    // 268 is the 244 bytes before the grades plus the 12-byte heads of the two lists. With 3
    // grades, 2 levels, 4 commands and 5 sub-menu entries the file has 1532 bytes.
    ASSERT_EQ(bytes.size(), 268u + 396 * 3 + 20 * 2 + 4 * 4 + 4 * 5);
    EXPECT_EQ(I32At(bytes, 168), 1);                     // useManaFlag right after attackStyle
    EXPECT_EQ(I32At(bytes, 172), 7);                     // load
    EXPECT_EQ(I32At(bytes, 176), 9);                     // farmNum
    EXPECT_EQ(I32At(bytes, 180), 100);                   // reserved[0]
    EXPECT_EQ(I32At(bytes, 244 + 124), 1000);            // grade 1 hitPoint
    EXPECT_EQ(I32At(bytes, 244 + 396 * 2 + 124), 1002);  // grade 3 hitPoint
    // Start of the command list, 244 + 1188 + 40 = 1472. Its count is at a, the reserved pair at a
    // + 4 and a + 8, and the entries from a + 12, so four entries put subMenuCount at a + 28.
    const std::size_t a = 244 + 396 * 3 + 20 * 2;
    EXPECT_EQ(I32At(bytes, a), 4);
    EXPECT_EQ(I32At(bytes, a + 8), 8);
    EXPECT_EQ(I32At(bytes, a + 12 + 12), 3);
    EXPECT_EQ(I32At(bytes, a + 12 + 16), 5);  // subMenuCount
}

TEST(UnitFileTest, RoundTripIsByteExact) {
    test::TempDir dir;
    auto rec = BusyRecord();
    ASSERT_TRUE(UnitFormat().WriteFile(dir / "a.vud", *rec));
    auto first = test::ReadBytes(dir / "a.vud");

    // Starts from a reset record, so what the second file holds beyond the defaults must have come
    // through the first. The files are compared, not the records, because grades past
    // numberOfGrade are not written and therefore differ.
    auto back = FreshRecord();
    auto report = UnitFormat().ReadFile(dir / "a.vud", *back).report;
    EXPECT_TRUE(report.clean());
    EXPECT_EQ(FieldToUtf8(back->charHanName), "농부");
    EXPECT_EQ(back->charKanName[5], 'u');  // bytes after the terminator travel along
    ASSERT_TRUE(UnitFormat().WriteFile(dir / "b.vud", *back));
    EXPECT_EQ(test::ReadBytes(dir / "b.vud"), first);
}

TEST(UnitFileTest, ReadingKeepsGradesBeyondTheFileCount) {
    auto five = BusyRecord();
    five->numberOfGrade = 5;
    auto target = FreshRecord();
    DecodeUnitFile(EncodeUnitFile(*five), *target);
    auto two = FreshRecord();
    two->numberOfGrade = 2;
    two->grades[0].hitPoint = 1;
    two->grades[1].hitPoint = 2;
    // The second file overwrites grades 0 and 1 and the count, while grades 2 to 4 keep 1002 to
    // 1004 from the first. Decoding does not clear entries past the file's count, so a reused
    // target can carry older data there.
    DecodeUnitFile(EncodeUnitFile(*two), *target);
    EXPECT_EQ(target->numberOfGrade, 2);
    EXPECT_EQ(target->grades[1].hitPoint, 2);
    EXPECT_EQ(target->grades[2].hitPoint, 1002);
    EXPECT_EQ(target->grades[4].hitPoint, 1004);
}

// A version 5 file written by hand: no load/farmNum, 360-byte grades with single attack values.
std::vector<std::uint8_t> Version5File() {
    ByteWriter w;
    w.bytes("QOV Character AbilityAndAttribut", 32);
    w.i32(5);
    w.i32(3);  // characterId
    w.bytes("OGRE", 4);
    // 28 zeros complete the 32-byte name begun by OGRE, and 64 more fill the two name fields
    // before nation.
    w.zeros(28 + 64);
    w.i32(1);                                   // nation
    w.i32(1);                                   // numberOfGrade
    w.i32(1);                                   // numberOfLevel
    for (int i = 0; i < 6; ++i) w.i32(10 + i);  // objectStyle .. useManaFlag
    // The reserved values follow useManaFlag directly here; version 6 has load and farmNum in
    // between.
    for (int i = 0; i < 16; ++i) w.i32(200 + i);
    w.bytes("ogre.spr", 8);
    w.zeros(56 + 32);
    for (int i = 0; i < 10; ++i) w.i32(i);  // charBigFace .. moveSpeed
    // One value where version 6 has four. The same holds for flyAttackPoint and armorClass, which
    // makes a grade 3 * 12 = 36 bytes shorter: 360 instead of 396.
    w.i32(77);                              // groundAttackPoint
    w.i32(88);                              // flyAttackPoint
    for (int i = 0; i < 6; ++i) w.i32(30 + i);
    w.i32(99);  // armorClass
    for (int i = 0; i < 5; ++i) w.i32(40 + i);
    for (int i = 0; i < 10; ++i) w.i32(50 + i);
    for (int i = 0; i < 30; ++i) w.i32(60 + i);
    w.i32(91);
    w.i32(92);
    for (int i = 0; i < 5; ++i) w.i32(300 + i);  // level
    // Each list is a count, two reserved values and then its entries, so 42 and 43 are the single
    // entries of the command and sub-menu lists.
    w.i32(1);
    w.i32(0);
    w.i32(0);
    w.i32(42);
    w.i32(1);
    w.i32(0);
    w.i32(0);
    w.i32(43);
    return w.take();
}

TEST(UnitFileTest, ReadsVersion5AndSavesItAsVersion6) {
    auto file = Version5File();
    ASSERT_EQ(file.size(), 260u + 360 + 20 + 4 + 4);
    auto rec = FreshRecord();
    // Stale values that version 5 has no bytes for. The reader must replace them, load with 1 and
    // the extra attack value with 0, rather than leave them from the record loaded before.
    rec->load = 5;
    rec->grades[0].groundAttackPoint[2] = 9;
    auto report = DecodeUnitFile(file, *rec, 5);
    EXPECT_TRUE(report.clean());
    EXPECT_EQ(rec->characterId, 3);
    EXPECT_EQ(rec->useManaFlag, 15);
    EXPECT_EQ(rec->load, 1);
    EXPECT_EQ(rec->farmNum, 1);
    EXPECT_EQ(rec->reserved[15], 215);
    const GradeRecord& g = rec->grades[0];
    EXPECT_STREQ(g.imageFile, "ogre.spr");
    EXPECT_EQ(g.moveSpeed, 9);
    EXPECT_EQ(g.groundAttackPoint[0], 77);
    EXPECT_EQ(g.groundAttackPoint[2], 0);
    EXPECT_EQ(g.flyAttackPoint[0], 88);
    EXPECT_EQ(g.firstGroundAttackDelay, 30);
    EXPECT_EQ(g.armorClass[0], 99);
    EXPECT_EQ(g.armorClass[3], 0);
    EXPECT_EQ(g.manaRecharge, 44);
    EXPECT_EQ(g.speed[29], 89);
    EXPECT_EQ(g.createBaseManaPercent, 92);
    EXPECT_EQ(rec->levels[0].addArmor, 304);
    EXPECT_EQ(rec->commandButtonIndex[0], 42);
    EXPECT_EQ(rec->subMenuButtonIndex[0], 43);
    auto saved = EncodeUnitFile(*rec);
    EXPECT_EQ(UnitFormat().ProbeVersion(saved), 6);
    // The 648 bytes of the version 5 file grow by 8 for load and farmNum and by 36 for the longer
    // grade: 692.
    EXPECT_EQ(saved.size(), 692u);
}

TEST(UnitFileTest, FileEndingEarlyKeepsTheFieldsFromTheFirstMissingOne) {
    auto full = EncodeUnitFile(*BusyRecord());
    struct Case {
        // endedAt is the offset where the first incomplete field starts, not where the data stops:
        // a cut at 38 is reported as 36. That field keeps its old value instead of taking the
        // bytes that were there.
        std::size_t cut, endedAt;
        std::int32_t characterId, nation, numberOfGrade, hitPointOfGrade1;
    };
    // The target starts as a reset record: id 0, nation 0, one grade with 0 hit points.
    const Case cases[] = {
        {20, 0, 0, 0, 1, 0},                     // inside the header
        {38, 36, 0, 0, 1, 0},                    // inside characterId
        {140, 140, 17, 1, 1, 0},                 // just before numberOfGrade
        {244 + 126, 244 + 124, 17, 1, 3, 0},     // inside grade 1's hitPoint
        {244 + 128, 244 + 128, 17, 1, 3, 1000},  // just after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        auto rec = FreshRecord();
        std::vector<std::uint8_t> part(full.begin(), full.begin() + c.cut);
        auto report = DecodeUnitFile(part, *rec);
        // Fatal on failure, since the next line takes the front of the issue list.
        ASSERT_TRUE(report.endedEarly());
        EXPECT_EQ(report.issues.front().offset, c.endedAt);
        EXPECT_EQ(rec->characterId, c.characterId);
        EXPECT_EQ(rec->nation, c.nation);
        EXPECT_EQ(rec->numberOfGrade, c.numberOfGrade);
        EXPECT_EQ(rec->grades[0].hitPoint, c.hitPointOfGrade1);
        EXPECT_EQ(rec->commandCount, 1);  // never reached
    }
}

TEST(UnitFileTest, CountsOutsideTheirCapacityAreClampedAndLaterFieldsStayAligned) {
    // 31 grades and 1001 command entries in the file; the sub-menu list after them must still be
    // read from the right place.
    ByteWriter w;
    auto head = EncodeUnitFile(*FreshRecord());
    // Reuses the encoded bytes before and after the two counts, so just the counts at 140 and 144
    // differ from a regular head.
    w.bytes(head.data(), 140);
    w.i32(31);  // numberOfGrade
    w.i32(-2);  // numberOfLevel
    w.bytes(head.data() + 148, 244 - 148);
    for (int g = 0; g < 31; ++g) {
        ByteWriter one;
        one.zeros(124);
        // Hit points are g + 1, so the last grade kept, index 29, must hold 30, and the 31st has
        // to be read past without being stored.
        one.i32(g + 1);
        one.zeros(396 - 128);
        w.bytes(one.data().data(), 396);
    }
    w.i32(1001);
    w.i32(0);
    w.i32(0);
    // If the 1001st entry were not skipped, its value 1001 would be taken for the sub-menu count.
    for (int i = 0; i < 1001; ++i) w.i32(i + 1);
    w.i32(2);
    w.i32(0);
    w.i32(0);
    w.i32(555);
    w.i32(666);
    auto rec = FreshRecord();
    rec->levels[0].nextExp = 12;
    auto report = DecodeUnitFile(w.data(), *rec);
    EXPECT_FALSE(report.endedEarly());
    EXPECT_EQ(rec->numberOfGrade, 30);
    EXPECT_EQ(rec->grades[29].hitPoint, 30);
    EXPECT_EQ(rec->numberOfLevel, 0);
    // A negative count becomes 0 and consumes no level bytes, so the level already in the record
    // stays.
    EXPECT_EQ(rec->levels[0].nextExp, 12);
    EXPECT_EQ(rec->commandCount, 1000);
    EXPECT_EQ(rec->commandButtonIndex[999], 1000);
    EXPECT_EQ(rec->subMenuCount, 2);
    EXPECT_EQ(rec->subMenuButtonIndex[1], 666);
    int clamped = 0, negative = 0;
    for (const auto& i : report.issues) {
        clamped += i.kind == ReadIssueKind::CountAboveCapacity;
        negative += i.kind == ReadIssueKind::CountNegative;
    }
    EXPECT_EQ(clamped, 2);
    EXPECT_EQ(negative, 1);
}

TEST(UnitFileTest, TheVersionProbeReadsTheFourBytesAfterTheHeader) {
    // The header text is left as zeros: the probe does not check it and needs just 36 bytes. With
    // 35 the version is incomplete and the answer is -1.
    std::vector<std::uint8_t> bytes(36, 0);
    bytes[32] = 5;
    EXPECT_EQ(UnitFormat().ProbeVersion(bytes), 5);
    bytes.resize(35);
    EXPECT_EQ(UnitFormat().ProbeVersion(bytes), -1);
    EXPECT_EQ(UnitFormat().ProbeVersion({}), -1);
}

TEST(UnitFileTest, LoadingAMissingFileLeavesTheRecordAndSaysSo) {
    test::TempDir dir;
    auto rec = BusyRecord();
    auto report = UnitFormat().ReadFile(dir / "none.vud", *rec).report;
    EXPECT_FALSE(report.opened);
    EXPECT_FALSE(report.openError.empty());
    EXPECT_EQ(rec->characterId, 17);
}

// The one reader the editor and vudcli share: the version decides the layout, or that nothing is
// read.
TEST(UnitFileTest, TheFormatReadsWithTheLayoutOfTheFilesVersion) {
    TempDir dir;
    auto six = EncodeUnitFile(*BusyRecord());
    auto five = six;
    // Integers are little-endian, so changing the low byte at 32 changes the version and leaves
    // the rest in version 6 layout. Reading that as version 5 misplaces later fields, but
    // characterId at 36 lies before the first difference and still reads 17.
    five[32] = 5;
    auto seven = six;
    seven[32] = 7;
    WriteBytes(dir / "six.vud", six);
    WriteBytes(dir / "five.vud", five);
    WriteBytes(dir / "seven.vud", seven);
    WriteBytes(dir / "short.vud", std::vector<std::uint8_t>(34, 0));
    const struct {
        const char* name;
        std::int32_t version;
        bool opened, read;
    } cases[] = {
        {"six.vud", 6, true, true},     {"five.vud", 5, true, true},
        {"seven.vud", 7, true, false},  {"short.vud", -1, true, false},
        {"none.vud", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = FreshRecord();
        const FormatRead file = UnitFormat().ReadFile(dir / c.name, *rec);
        EXPECT_EQ(file.version, c.version);
        EXPECT_EQ(file.report.opened, c.opened);
        EXPECT_EQ(file.read, c.read);
        // 0 is the reset record's id, so a file that is not read must leave the target alone.
        EXPECT_EQ(rec->characterId, c.read ? 17 : 0);
        if (c.opened && !c.read) {
            ASSERT_EQ(file.report.issues.size(), 1u);
            EXPECT_EQ(file.report.issues[0].kind, ReadIssueKind::UnknownVersion);
        }
    }
}

}  // namespace
}  // namespace vud::test
