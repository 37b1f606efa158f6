/*
 * Checks the menu file codec both in memory and through files in a temporary directory. Each test
 * fills a fresh default table, then encodes it to look at raw byte offsets, or decodes bytes into
 * a second table and compares. The offsets rest on a 56-byte header, with the button count at byte
 * 36, followed by one 512-byte record per button.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "data/FileFormat.h"
#include "data/LeStream.h"
#include "data/MenuFile.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

using test::I32At;

// The table holds a thousand buttons, so it lives on the heap. InitMenuTable has to run first,
// because nil comparisons are -1 and zeroed memory would not give them.
std::unique_ptr<MenuTable> FreshTable() {
    auto t = std::make_unique<MenuTable>();
    InitMenuTable(*t);
    return t;
}

TEST(MenuFileTest, DefaultsAreOneButtonWithNilComparisons) {
    auto t = FreshTable();
    EXPECT_EQ(t->buttonCount, 1);
    const MenuButton& b = t->buttons[0];
    EXPECT_EQ(b.cmdHotkey, 0);
    EXPECT_EQ(b.compareOp1, CompareNil);
    EXPECT_EQ(b.compareOp4, CompareNil);
    // The last slot lies far beyond the count of 1, so the defaults must reach the whole array.
    EXPECT_EQ(t->buttons[999].compareOp3, CompareNil);
    EXPECT_EQ(b.value4, 0);
    EXPECT_EQ(b.cmdInfo[0], 0);
}

TEST(MenuFileTest, ThreeButtonsMake1592BytesInRecordLayout) {
    auto t = FreshTable();
    t->buttonCount = 3;
    t->reserved[3] = 9;
    t->buttons[2].upgradeCost = 77;
    t->buttons[2].reserved2[3] = 66;
    auto bytes = EncodeMenuFile(*t);
    // 56 + 3 * 512 = 1592.
    ASSERT_EQ(bytes.size(), 1592u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Qov menu file");
    EXPECT_EQ(I32At(bytes, 32), 2);
    EXPECT_EQ(I32At(bytes, 36), 3);
    EXPECT_EQ(I32At(bytes, 52), 9);
    EXPECT_EQ(I32At(bytes, 56 + 432), -1);  // compareOp1 of button 1
    EXPECT_EQ(I32At(bytes, 56 + 1024 + 492), 77);
    EXPECT_EQ(I32At(bytes, 56 + 1024 + 508), 66);
}

TEST(MenuFileTest, RoundTripIsByteExactIncludingFullTextsAndBytesAfterTerminators) {
    test::TempDir dir;
    auto t = FreshTable();
    t->buttonCount = 2;
    std::memset(t->buttons[0].cmdInfo, 'a', 127);  // 127 bytes and the terminator
    // The explicit length of 12 carries the copy past the inner NUL, which puts the 'f' of "left"
    // at index 5.
    std::memcpy(t->buttons[1].needUpgrade, "up\0left over", 12);
    t->buttons[1].cmdHotkey = -1;
    t->buttons[3].gold = 5;  // beyond the count: not saved
    ASSERT_TRUE(MenuFormat().WriteFile(dir / "QovButton.wbx", *t));
    auto first = test::ReadBytes(dir / "QovButton.wbx");
    EXPECT_EQ(first[56 + 20 + 127], 0);

    auto back = FreshTable();
    EXPECT_TRUE(MenuFormat().ReadFile(dir / "QovButton.wbx", *back).report.clean());
    EXPECT_EQ(back->buttons[1].needUpgrade[5], 'f');
    EXPECT_EQ(back->buttons[3].gold, 0);
    ASSERT_TRUE(MenuFormat().WriteFile(dir / "again.wbx", *back));
    EXPECT_EQ(test::ReadBytes(dir / "again.wbx"), first);
}

TEST(MenuFileTest, ButtonCountIsKeptWithinOneToCapacity) {
    struct Case {
        std::int32_t inFile, loaded;
        ReadIssueKind issue;
    };
    const Case cases[] = {
        {0, 1, ReadIssueKind::CountBelowMinimum},
        {-4, 1, ReadIssueKind::CountNegative},
        {1001, 1000, ReadIssueKind::CountAboveCapacity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFile);
        ByteWriter w;
        w.zeros(32);
        w.i32(2);
        w.i32(c.inFile);
        w.zeros(16);
        // Zero and negative counts get no records, and 1001 gets one record more than the table
        // can hold. The count must be the sole issue in each case.
        for (int i = 0; i < std::max(0, c.inFile); ++i) {
            w.i32(i);
            w.zeros(508);
        }
        auto t = FreshTable();
        auto report = DecodeMenuFile(w.data(), *t);
        EXPECT_EQ(t->buttonCount, c.loaded);
        ASSERT_EQ(report.issues.size(), 1u);
        EXPECT_EQ(report.issues[0].kind, c.issue);
        if (c.inFile > 1000) {
            EXPECT_EQ(t->buttons[999].buttonIndexId, 999);
        }
    }
}

TEST(MenuFileTest, FileShorterThanItsCountKeepsTheRestAndTheCountRead) {
    auto t = FreshTable();
    t->buttonCount = 3;
    t->buttons[2].command = 12;
    auto full = EncodeMenuFile(*t);
    // The cut falls 10 bytes into button 1, so two 4-byte fields survive and the third, at offset
    // 8, does not fit.
    std::vector<std::uint8_t> part(full.begin(), full.begin() + 56 + 512 + 10);
    auto back = FreshTable();
    back->buttons[1].command = 99;
    auto report = DecodeMenuFile(part, *back);
    ASSERT_TRUE(report.endedEarly());
    EXPECT_EQ(report.issues.back().offset, 56u + 512 + 8);
    EXPECT_EQ(back->buttonCount, 3);
    EXPECT_EQ(back->buttons[1].command, 99);
}

}  // namespace
}  // namespace vud::test
