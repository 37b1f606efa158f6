// The Object Type page on a table of its own: binding, choosing a character, the attribute check
// list (every check mark stored at once, bit 31 kept), the size class buttons, the digits-only
// percentage boxes and "Build %:".
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <memory>

#include "GuiTestSupport.h"
#include "core/GameNames.h"
#include "pages/ObjectTypeData.h"

namespace vud::test {
namespace {

using O = CObjectTypeData;

// Each test gets a fresh table and page, neither shown nor bound until the test asks. Tests drive
// the widgets as a user would, then read the table's records directly, because a bound page writes
// its edits into that same table. Values prepared in a record before Bind() are what the page
// shows first.
class ObjectTypePage : public ::testing::Test {
protected:
    ObjectTypePage() : table(std::make_unique<MuaTable>()), page(prompts, nullptr) {
        InitMuaTable(*table);  // as with no magic file
    }
    void Bind() { page.Bind(table.get()); }
    // Needed before clicks on list lines and before key or focus tests. The ASSERT returns from
    // this helper only, so a window that never becomes active records a failure while the calling
    // test goes on.
    void Show() {
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    QLineEdit* Box(int id) { return page.Control<QLineEdit>(id); }
    QLineEdit* Land(int sizeClass) { return Box(O::kLandIds[sizeClass]); }
    QLineEdit* Air(int sizeClass) { return Box(O::kAirIds[sizeClass]); }
    // The button ids run on from IDC_SIZE_CLASS in size class order, so the offset is also the
    // value stored in sizeClass.
    QRadioButton* SizeButton(int sizeClass) {
        return page.Control<QRadioButton>(O::IDC_SIZE_CLASS + sizeClass);
    }
    QComboBox* Objects() { return page.Control<QComboBox>(O::IDC_SELECT_OBJECT); }
    QListWidget* Attributes() { return page.Control<QListWidget>(O::IDC_ATTRIBUTE); }
    ObjectTypeRecord& Record(int i) { return table->objectTypeRecords[i]; }
    // The size class button checked, -1 for none.
    int CheckedSize() {
        // Starting from -1 tells "none checked" apart from position 0, which is a real size class.
        int checked = -1;
        for (int i = 0; i < kSizeClassCount; ++i) {
            if (SizeButton(i)->isChecked()) checked = i;
        }
        return checked;
    }
    std::uint32_t CheckMarks() {
        std::uint32_t marks = 0;
        for (int n = 0; n < Attributes()->count(); ++n) {
            if (Attributes()->item(n)->checkState() == Qt::Checked) marks |= 1u << n;
        }
        return marks;
    }

    RecordingPrompts prompts;
    // Declared before the page, which is given the raw pointer: members are destroyed in reverse
    // order, so the table outlives the page. The prompts come first for the same reason, as the
    // page's constructor takes them.
    std::unique_ptr<MuaTable> table;
    CObjectTypeData page;
};

TEST_F(ObjectTypePage, ItsListsHoldTheCharactersAndTheAttributesInBitOrder) {
    EXPECT_EQ(Objects()->count(), kCharacterIdCount);
    EXPECT_EQ(Objects()->currentIndex(), 0) << "chosen when the page is created";
    EXPECT_EQ(Objects()->itemText(111), QString::fromUtf8(kCharacterIdNames[111]));
    // Bits 0 to 30 have a line each; bit 31 has none and can't be changed from this list.
    ASSERT_EQ(Attributes()->count(), 31);
    EXPECT_EQ(Attributes()->item(0)->text(), QStringLiteral("OBJ_TYPE_BUILDING"));
    EXPECT_EQ(Attributes()->item(30)->text(), QStringLiteral("OBJ_TYPE_PARALYSIS"));
    EXPECT_EQ(page.findChild<QGroupBox*>()->title(),
              QStringLiteral("  SS     S     SM     M     ML    L     H"));
    // QFontInfo reports the font really in use, not the one requested, so a substituted font fails
    // here.
    EXPECT_EQ(QFontInfo(page.font()).family(), QStringLiteral("NanumMyeongjo"));
}

TEST_F(ObjectTypePage, WithoutAMagicFileRecordZeroShowsTheDefaults) {
    Bind();
    EXPECT_EQ(table->objectTypeCount, 112);
    EXPECT_EQ(Objects()->currentIndex(), 0);
    EXPECT_EQ(CheckMarks(), 0u);
    EXPECT_EQ(Attributes()->currentRow(), 0);
    EXPECT_EQ(CheckedSize(), 0) << "SS";
    for (int i = 0; i < kSizeClassCount; ++i) {
        EXPECT_EQ(Land(i)->text(), QStringLiteral("0")) << i;
        EXPECT_EQ(Air(i)->text(), QStringLiteral("0")) << i;
    }
    EXPECT_EQ(Box(O::IDC_BUILD_PERCENT)->text(), QStringLiteral("100"));
}

TEST_F(ObjectTypePage, ChoosingACharacterShowsItsRecordInEveryControl) {
    ObjectTypeRecord& r = Record(50);
    // The first and last lines of the list are included, so a mask shifted by one bit would show.
    r.attribute = OBJ_TYPE_BUILDING | OBJ_TYPE_HUMAN | OBJ_TYPE_PARALYSIS;
    r.sizeClass = SizeClassL;
    for (int i = 0; i < kSizeClassCount; ++i) {
        // Every box gets a different number, such as 15 for land and 25 for air at position 5, so
        // boxes swapped or read from the wrong array are noticed.
        r.landPercent[i] = static_cast<std::int16_t>(10 + i);
        r.airPercent[i] = static_cast<std::int16_t>(20 + i);
    }
    r.airPercent[2] = -7;  // from a file: shown as stored
    r.buildPercent = 55;
    Bind();
    test::Choose(Objects(), 50);
    EXPECT_EQ(page.current(), 50);
    EXPECT_EQ(CheckMarks(), r.attribute);
    EXPECT_EQ(CheckedSize(), 5);
    for (int i = 0; i < kSizeClassCount; ++i) {
        EXPECT_EQ(Land(i)->text(), QString::number(10 + i)) << i;
        // Position 2 was overwritten with -7 and is checked separately below.
        if (i != 2) {
            EXPECT_EQ(Air(i)->text(), QString::number(20 + i)) << i;
        }
    }
    EXPECT_EQ(Air(2)->text(), QStringLiteral("-7"));
    EXPECT_EQ(Box(O::IDC_BUILD_PERCENT)->text(), QStringLiteral("55"));
    EXPECT_EQ(Record(0).buildPercent, 100) << "choosing stores nothing";
}

TEST_F(ObjectTypePage, PercentagesGoIntoTheirSizeClassOfTheChosenRecord) {
    Bind();
    test::Choose(Objects(), 5);
    // The enumerator picks the box and the plain index reads the record, which ties SizeClassM to
    // slot 3 of the stored array.
    TypeOver(Land(SizeClassM), QStringLiteral("75"));
    EXPECT_EQ(Record(5).landPercent[3], 75);
    TypeOver(Air(SizeClassH), QStringLiteral("60"));
    EXPECT_EQ(Record(5).airPercent[6], 60);
    TypeOver(Land(SizeClassSS), QString());
    EXPECT_EQ(Record(5).landPercent[0], 0) << "an emptied box stores 0";
    // The edit must reach neither another record nor the air value of the same size class.
    EXPECT_EQ(Record(0).landPercent[3], 0);
    EXPECT_EQ(Record(5).airPercent[3], 0);
    EXPECT_TRUE(prompts.messages.isEmpty()) << "no input is refused with a message";
}

TEST_F(ObjectTypePage, SizeClassBoxesTakeDigitsOnlyUpTo32767) {
    Bind();
    QLineEdit* land = Land(SizeClassS);
    TypeOver(land, QStringLiteral("40000"));
    // The keys arrive one at a time: 4000 is accepted, the next 0 would make 40000 and is dropped,
    // and the box keeps what it had.
    EXPECT_EQ(land->text(), QStringLiteral("4000")) << "the last 0 would go beyond 32767";
    EXPECT_EQ(Record(0).landPercent[1], 4000);
    TypeOver(land, QStringLiteral("32767"));
    EXPECT_EQ(Record(0).landPercent[1], 32767);
    TypeOver(Air(SizeClassSM), QString());
    // Typed without replacing the text, hence the emptied box before it. The minus, letter, space
    // and plus are dropped one by one, leaving 1 and 2.
    QTest::keyClicks(Air(SizeClassSM), QStringLiteral("-1a2 +"));
    EXPECT_EQ(Air(SizeClassSM)->text(), QStringLiteral("12"));
    EXPECT_EQ(Record(0).airPercent[2], 12);
}

TEST_F(ObjectTypePage, BuildPercentStoresItsLeadingNumberWithinSixteenBits) {
    Bind();
    // Values out of range are clamped, not wrapped: 40000 cut to sixteen bits would be -25536.
    // Leading spaces are skipped and reading stops at the first character that is no digit. Both
    // cases expecting 0 follow a non-zero one, so the 0 must really be written.
    const struct {
        const char* text;
        std::int16_t stored;
    } cases[] = {
        {"40000", 32767}, {"-40000", -32768}, {" 12abc", 12}, {"abc", 0}, {"-5", -5}, {"", 0},
    };
    for (const auto& c : cases) {
        TypeOver(Box(O::IDC_BUILD_PERCENT), QString::fromUtf8(c.text));
        EXPECT_EQ(Box(O::IDC_BUILD_PERCENT)->text(), QString::fromUtf8(c.text)) << "any text";
        EXPECT_EQ(Record(0).buildPercent, c.stored) << c.text;
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ObjectTypePage, SizeClassButtonsStoreTheirPosition) {
    Record(0).sizeClass = 9;  // outside the buttons: none checked, kept until one is clicked
    Bind();
    EXPECT_EQ(CheckedSize(), -1);
    // Editing another control must not write the missing button choice back over the 9.
    TypeOver(Land(0), QStringLiteral("1"));
    EXPECT_EQ(Record(0).sizeClass, 9);
    QTest::mouseClick(SizeButton(SizeClassML), Qt::LeftButton);
    EXPECT_EQ(Record(0).sizeClass, 4);
    EXPECT_EQ(CheckedSize(), 4);
    QTest::mouseClick(SizeButton(SizeClassSS), Qt::LeftButton);
    EXPECT_EQ(Record(0).sizeClass, 0);
    EXPECT_FALSE(SizeButton(SizeClassML)->isChecked());
}

TEST_F(ObjectTypePage, EveryCheckMarkClickedIsStoredAtOnce) {
    Bind();
    Show();
    test::ClickCheckBox(Attributes(), 1);
    EXPECT_EQ(Record(0).attribute, 2u);
    test::ClickCheckBox(Attributes(), 14);
    EXPECT_EQ(Record(0).attribute, 16386u);
    EXPECT_EQ(Attributes()->currentRow(), 14) << "the line clicked is selected";
    // A second click on the line already selected clears its mark at once too: choosing another
    // record right after keeps the edit.
    test::ClickCheckBox(Attributes(), 14);
    EXPECT_EQ(Record(0).attribute, 2u);
    test::Choose(Objects(), 1);
    EXPECT_EQ(Record(0).attribute, 2u);
    EXPECT_EQ(CheckMarks(), 0u) << "record 1 shown";
}

TEST_F(ObjectTypePage, TheSpaceBarTogglesAndStoresAtOnce) {
    Bind();
    Show();
    QListWidget* list = Attributes();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(Record(0).attribute, OBJ_TYPE_NEUTRAL) << "without moving the selection";
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(Record(0).attribute, 0u);
    // Sets the mark a third time and leaves the record straight away, so a store delayed until the
    // selection moves would be lost or land in record 7.
    QTest::keyClick(list, Qt::Key_Space);
    test::Choose(Objects(), 7);
    EXPECT_EQ(Record(0).attribute, OBJ_TYPE_NEUTRAL);
}

TEST_F(ObjectTypePage, BitThirtyOneKeepsItsValue) {
    Record(0).attribute = 0x80000000u | OBJ_TYPE_BUILDING;
    Bind();
    Show();
    test::ClickCheckBox(Attributes(), 1);
    // The 31 marks alone would give 3, so the page has to carry bit 31 over from the record.
    EXPECT_EQ(Record(0).attribute, 0x80000003u);
    test::ClickCheckBox(Attributes(), 0);
    EXPECT_EQ(Record(0).attribute, 0x80000002u);
    // The notifications that recompute the mask keep it as well.
    Box(O::IDC_BUILD_PERCENT)->setFocus();
    Attributes()->setFocus();
    // Moves the selection without toggling a mark, so the mask must come out unchanged.
    QTest::keyClick(Attributes(), Qt::Key_Down);
    EXPECT_EQ(Record(0).attribute, 0x80000002u);
}

TEST_F(ObjectTypePage, NothingIsWrittenWhileUnbound) {
    TypeOver(Land(0), QStringLiteral("5"));
    TypeOver(Box(O::IDC_BUILD_PERCENT), QStringLiteral("5"));
    QTest::mouseClick(SizeButton(3), Qt::LeftButton);
    Show();
    test::ClickCheckBox(Attributes(), 4);
    Bind();
    EXPECT_EQ(Record(0).landPercent[0], 0);
    EXPECT_EQ(Record(0).buildPercent, 100);
    EXPECT_EQ(Record(0).sizeClass, 0);
    EXPECT_EQ(Record(0).attribute, 0u);
    EXPECT_EQ(CheckMarks(), 0u) << "binding shows the record";
}

}  // namespace
}  // namespace vud::test
