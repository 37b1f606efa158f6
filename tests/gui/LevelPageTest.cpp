// The Level page on its own: level navigation and its caption, running totals, and the command
// and sub-menu lists with their spin buttons.
#include <QLineEdit>

#include "GuiTestSupport.h"
#include "pages/LevelPro.h"
#include "pages/SpinButton.h"

namespace vud::test {
namespace {

using L = CLevelPro;

// Each test gets a fresh fixture: a page bound to a record with 5 filled levels and two lists of
// 10 entries. The page works on this same record, so tests type into boxes and read the record's
// fields, or change the record and watch what the page shows.
class LevelPage : public ::testing::Test {
protected:
    // The body fills the record before Bind, so the texts checked right after start-up come from
    // these values.
    LevelPage() : page(prompts, nullptr) {
        InitCharacterRecord(record);
        record.numberOfLevel = 5;
        for (int i = 0; i < 5; ++i) {
            // The values grow by fixed steps per level, so a total names the levels it covers: HP
            // is 10, 20, 30, and 60 can only be levels 1 to 3.
            record.levels[i] = {100 * (i + 1), 10 * (i + 1), i + 1, 2 * (i + 1), 3 * (i + 1)};
        }
        // The whole tables are filled, not just the 10 counted entries, because one test raises
        // the count to the limit. The ranges 1000 and up and 2000 and up do not overlap, so an
        // entry read from the wrong list shows.
        for (int i = 0; i < kMaxListEntries; ++i) {
            record.commandButtonIndex[i] = 1000 + i;
            record.subMenuButtonIndex[i] = 2000 + i;
        }
        record.commandCount = 10;
        record.subMenuCount = 10;
        page.Bind(&record);
    }
    // These wrappers need the test:: prefix: inside the class the member's name hides the
    // namespace function of the same name.
    QString Text(int id) { return test::Text(page, id); }
    QLineEdit* Edit(int id) { return page.Control<QLineEdit>(id); }
    QString Caption() { return test::Caption(page, L::IDC_LEVEL_GROUP); }
    void Click(int id) { test::Click(page, id); }
    void SpinUp(int id) { test::SpinUp(page, id); }
    void SpinDown(int id) { test::SpinDown(page, id); }
    void SheetShown() { test::SheetShown(&page); }

    // Order matters: prompts and record are declared before page, so they exist when the page is
    // built and bound, and outlive it on destruction.
    RecordingPrompts prompts;
    CharacterRecord record;
    CLevelPro page;
};

TEST_F(LevelPage, TotalsAddTheBonusesUpToTheCurrentLevel) {
    EXPECT_EQ(Text(L::IDC_NEXT_EXP), QStringLiteral("100"));
    EXPECT_EQ(Text(L::IDC_TOTAL_HP), QStringLiteral("10"));
    EXPECT_EQ(Text(L::IDC_TOTAL_ARMOR), QStringLiteral("3"));
    Click(L::IDC_NEXT);
    Click(L::IDC_NEXT);
    // Two steps from level 1 reach level 3. MP totals 1+2+3 = 6, attack 2+4+6 = 12 and armor 3+6+9
    // = 18.
    EXPECT_EQ(Caption(), QStringLiteral("Level 3/5"));
    EXPECT_EQ(Text(L::IDC_ADD_HP), QStringLiteral("30"));
    EXPECT_EQ(Text(L::IDC_TOTAL_HP), QStringLiteral("60"));
    EXPECT_EQ(Text(L::IDC_TOTAL_MP), QStringLiteral("6"));
    EXPECT_EQ(Text(L::IDC_TOTAL_ATTACK), QStringLiteral("12"));
    EXPECT_EQ(Text(L::IDC_TOTAL_ARMOR), QStringLiteral("18"));
}

TEST_F(LevelPage, EditingABonusUpdatesOnlyItsTotal) {
    Click(L::IDC_NEXT);
    // Level 2's HP bonus goes from 20 to 50, so the total is 10+50 = 60; the other totals stay at
    // the sums of levels 1 and 2.
    TypeOver(Edit(L::IDC_ADD_HP), QStringLiteral("50"));
    EXPECT_EQ(record.levels[1].addHp, 50);
    EXPECT_EQ(Text(L::IDC_TOTAL_HP), QStringLiteral("60"));
    EXPECT_EQ(Text(L::IDC_TOTAL_MP), QStringLiteral("3"));
    EXPECT_EQ(Text(L::IDC_TOTAL_ATTACK), QStringLiteral("6"));
    EXPECT_EQ(Text(L::IDC_TOTAL_ARMOR), QStringLiteral("9"));

    TypeOver(Edit(L::IDC_NEXT_EXP), QStringLiteral("777"));
    EXPECT_EQ(record.levels[1].nextExp, 777);
    struct Case {
        int id;
        std::int32_t LevelRecord::*field;
    };
    for (const Case& c : {Case{L::IDC_ADD_MP, &LevelRecord::addMp},
                          Case{L::IDC_ADD_ATTACK, &LevelRecord::addAttackPoint},
                          Case{L::IDC_ADD_ARMOR, &LevelRecord::addArmor}}) {
        test::TypeNumber(Edit(c.id), -4);
        EXPECT_EQ(record.levels[1].*c.field, -4) << c.id;
    }
    // Negative bonuses are accepted and summed: level 1 gives 3 and level 2 now gives -4.
    EXPECT_EQ(Text(L::IDC_TOTAL_ARMOR), QStringLiteral("-1"));
    EXPECT_EQ(record.levels[0].addHp, 10) << "other levels untouched";
}

TEST_F(LevelPage, AClearedBoxShowsThePromptAndKeepsTheField) {
    TypeOver(Edit(L::IDC_ADD_HP), QString());
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("정수를 입력하십시오.")});
    EXPECT_EQ(record.levels[0].addHp, 10);
    EXPECT_EQ(Text(L::IDC_ADD_HP), QStringLiteral("10")) << "shown again from the member";
}

TEST_F(LevelPage, BackAndNextStopAtTheEndsAndRefreshTheCaption) {
    Click(L::IDC_BACK);
    EXPECT_EQ(page.currentLevel(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Level 1/5"));
    // From level 1 four clicks reach level 5; the last two must do nothing.
    for (int i = 0; i < 6; ++i) Click(L::IDC_NEXT);
    EXPECT_EQ(page.currentLevel(), 4);
    EXPECT_EQ(Caption(), QStringLiteral("Level 5/5"));
}

TEST_F(LevelPage, ALoweredLevelCountShowsInTheCaptionAndBoundsNext) {
    for (int i = 0; i < 4; ++i) Click(L::IDC_NEXT);
    record.numberOfLevel = 3;  // as the Common page stores it
    SheetShown();
    // A lowered count does not move the current level, so the caption may show a level above the
    // count.
    EXPECT_EQ(Caption(), QStringLiteral("Level 5/3"));
    Click(L::IDC_NEXT);
    // Next limits the level to the new count, which here moves it back from 5 to 3.
    EXPECT_EQ(Caption(), QStringLiteral("Level 3/3"));

    for (int i = 0; i < 2; ++i) Click(L::IDC_NEXT);
    record.numberOfLevel = 5;
    Click(L::IDC_NEXT);
    Click(L::IDC_NEXT);
    record.numberOfLevel = 3;
    // Back, unlike Next, only steps down by one: from level 5 it lands on 4, still above the count
    // of 3.
    Click(L::IDC_BACK);
    EXPECT_EQ(Caption(), QStringLiteral("Level 4/3"));
}

TEST_F(LevelPage, LevelCountsOutsideTheTableKeepTheLevelInside) {
    record.numberOfLevel = 0;
    page.Bind(&record);
    Click(L::IDC_NEXT);
    EXPECT_EQ(page.currentLevel(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Level 1/0"));

    record.numberOfLevel = 40;  // more than the record has room for, as a file may say
    for (int i = 0; i < 45; ++i) Click(L::IDC_NEXT);
    EXPECT_EQ(page.currentLevel(), kMaxLevels - 1);
    // The level stops at the table's size, while the caption shows the count as stored.
    EXPECT_EQ(Caption(), QStringLiteral("Level 30/40"));
}

TEST_F(LevelPage, BindStartsAtLevelOneAndEntryOneButKeepsTheCaption) {
    Click(L::IDC_NEXT);
    SpinUp(L::IDC_COMMAND_SPIN);
    SpinUp(L::IDC_SUBMENU_SPIN);
    EXPECT_EQ(Text(L::IDC_COMMAND_POSITION), QStringLiteral("02"));
    page.Bind(&record);
    EXPECT_EQ(page.currentLevel(), 0);
    EXPECT_EQ(Text(L::IDC_COMMAND_POSITION), QStringLiteral("01"));
    EXPECT_EQ(Text(L::IDC_SUBMENU_POSITION), QStringLiteral("01"));
    EXPECT_EQ(Text(L::IDC_COMMAND_ENTRY), QStringLiteral("1000"));
    // Bind resets the level to 1 but leaves the caption text; the shown notice is what rewrites
    // it.
    EXPECT_EQ(Caption(), QStringLiteral("Level 2/5"));
    SheetShown();
    EXPECT_EQ(Caption(), QStringLiteral("Level 1/5"));
}

// Control IDs and member pointers for one list, so the same checks run on both the command and the
// sub-menu list. The label is the box showing the position, counted from 1.
struct ListCase {
    int count, spin, entry, label, reserved0, reserved1;
    std::int32_t CharacterRecord::*countField;
    std::int32_t (CharacterRecord::*entries)[kMaxListEntries];
    std::int32_t (CharacterRecord::*reservedField)[2];
    int firstEntry;
};

const ListCase kLists[] = {
    {L::IDC_COMMAND_COUNT, L::IDC_COMMAND_SPIN, L::IDC_COMMAND_ENTRY, L::IDC_COMMAND_POSITION,
     L::IDC_COMMAND_RESERVED0, L::IDC_COMMAND_RESERVED1, &CharacterRecord::commandCount,
     &CharacterRecord::commandButtonIndex, &CharacterRecord::commandReserved, 1000},
    {L::IDC_SUBMENU_COUNT, L::IDC_SUBMENU_SPIN, L::IDC_SUBMENU_ENTRY, L::IDC_SUBMENU_POSITION,
     L::IDC_SUBMENU_RESERVED0, L::IDC_SUBMENU_RESERVED1, &CharacterRecord::subMenuCount,
     &CharacterRecord::subMenuButtonIndex, &CharacterRecord::subMenuReserved, 2000},
};

TEST_F(LevelPage, TheSpinWalksTheListAndTheEntryBoxEditsIt) {
    for (const ListCase& c : kLists) {
        for (int i = 0; i < 6; ++i) SpinUp(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("07"));
        EXPECT_EQ(Text(c.entry), QString::number(c.firstEntry + 6));
        TypeOver(Edit(c.entry), QStringLiteral("55"));
        // The parentheses are needed because [] binds tighter than .*. Position 07 is index 6.
        EXPECT_EQ((record.*c.entries)[6], 55);
        SpinDown(c.spin);
        EXPECT_EQ(Text(c.entry), QString::number(c.firstEntry + 5));
        TypeOver(Edit(c.reserved0), QStringLiteral("8"));
        TypeOver(Edit(c.reserved1), QStringLiteral("9"));
        EXPECT_EQ((record.*c.reservedField)[0], 8);
        EXPECT_EQ((record.*c.reservedField)[1], 9);
    }
    // Checked after both lists, so no step of either one may have raised a message.
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(LevelPage, ALowerCountKeepsThePositionUntilTheSpinMoves) {
    for (const ListCase& c : kLists) {
        for (int i = 0; i < 6; ++i) SpinUp(c.spin);
        TypeCount(Edit(c.count), QStringLiteral("3"));
        EXPECT_EQ(record.*c.countField, 3);
        EXPECT_EQ(Text(c.label), QStringLiteral("07"));
        // The step up from 7 is cut to the count of 3, so the position goes down.
        SpinUp(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("03"));
        SpinUp(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("03")) << "no wrapping";
        // Two steps reach entry 1; the other two check that it stops there.
        for (int i = 0; i < 4; ++i) SpinDown(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("01"));
    }
}

TEST_F(LevelPage, CountsAreStoredWithinZeroToAThousandAndPositionsStayInTheList) {
    for (const ListCase& c : kLists) {
        TypeCount(Edit(c.count), QStringLiteral("5000"));
        EXPECT_EQ(record.*c.countField, kMaxListEntries);
        // Only the stored count is limited; the box keeps the number as typed.
        EXPECT_EQ(Text(c.count), QStringLiteral("5000"));
        // SetPos takes a position counted from 0, so this jumps to the last entry without 999
        // clicks.
        page.Control<CSpinButton>(c.spin)->SetPos(kMaxListEntries - 1);
        SpinUp(c.spin);
        SpinUp(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("1000"));
        EXPECT_EQ(Text(c.entry), QString::number(c.firstEntry + 999));

        TypeCount(Edit(c.count), QStringLiteral("0"));
        EXPECT_EQ(record.*c.countField, 0);
        // One step down from 1000 would be 999, but the empty list limits it to entry 1.
        SpinDown(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("01"));
        SpinDown(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("01"));
        SpinUp(c.spin);
        EXPECT_EQ(Text(c.label), QStringLiteral("01")) << "a count of 0 leaves only entry 1";
        // A negative count is stored as 0.
        test::TypeCountNumber(Edit(c.count), -9);
        EXPECT_EQ(record.*c.countField, 0);
    }
}

}  // namespace
}  // namespace vud::test
