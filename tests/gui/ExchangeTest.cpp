// The data exchange every page uses: the integer rules, reading and showing as a whole, the
// integer prompt, notifications held back while an exchange runs, and every kind of field row.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWidget>
#include <cstring>
#include <limits>

#include "GuiTestSupport.h"
#include "pages/DataExchange.h"
#include "pages/PageTemplate.h"
#include "sheets/ControlId.h"

namespace vud::test {
namespace {

// Checks the text-to-integer rules with a table, then drives a small page whose rows tie each
// control to a member of a Sample. A load copies the record into the page's fields, a show writes
// the fields to the controls, and a read goes from the controls back to the fields; a row's own
// handler then stores its field in the record. The tests therefore look at control, field and
// record separately, since the three may differ. The fixture loads and shows once at the start, so
// each page test begins with controls that match its record.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct IntCase {
    const char* text;
    std::optional<std::int32_t> value;  // nothing: refused
    const char* why;
};

// A well-formed number outside 32 bits is clamped to the nearer limit, while malformed text gives
// no value at all. A sign before a lone zero counts as malformed, though "0" and "00" are taken.
// In the long row the x lies past the cut, so what is left is 1 and blanks; in "12a" the letter is
// seen and the text refused.
const IntCase kIntCases[] = {
    {"0", 0, "a plain zero"},
    {"00", 0, "zero with a leading digit"},
    {"42", 42, "digits"},
    {" \t42\t ", 42, "blanks and tabs around"},
    {"+7", 7, "plus sign"},
    {"-7", -7, "minus sign"},
    {"-2147483648", kMin, "the smallest 32-bit value"},
    {"2147483648", kMax, "one above the largest is clamped"},
    {"99999999999999999999", kMax, "far above is clamped"},
    {"-99999999999", kMin, "far below is clamped"},
    {"1                              x", 1, "only the first 31 characters count"},
    {"", std::nullopt, "empty"},
    {"   ", std::nullopt, "blanks only"},
    {"-", std::nullopt, "a lone minus sign"},
    {"+", std::nullopt, "a lone plus sign"},
    {"-0", std::nullopt, "a signed zero"},
    {"+0", std::nullopt, "a signed zero"},
    {"12a", std::nullopt, "letters after the number"},
    {"a12", std::nullopt, "letters before the number"},
    {"1 2", std::nullopt, "two numbers"},
    {"0x10", std::nullopt, "hexadecimal"},
    {"1.5", std::nullopt, "a fraction"},
    {"- 5", std::nullopt, "blank between sign and digits"},
    {"\xd9\xa3", std::nullopt, "a digit that is not ASCII"},
};

TEST(ExchangeIntegerRules, Table) {
    for (const IntCase& c : kIntCases) {
        EXPECT_EQ(ParseExchangeInt(QString::fromUtf8(c.text)), c.value)
            << '"' << c.text << "\": " << c.why;
    }
}

TEST(ExchangeIntegerRules, ShownValuesReadBackUnchanged) {
    // kMin is the demanding value: its magnitude is one above kMax, so a parser that built the
    // positive number in 32 bits before negating could not bring it back.
    for (std::int32_t v : {0, 1, -1, 123456, kMax, kMin}) {
        EXPECT_EQ(ParseExchangeInt(FormatExchangeInt(v)), v);
    }
}

// A record with a field for every kind of row.
struct Sample {
    // Room for 31 bytes and the terminator, the limit the text box test fills exactly.
    char name[32];
    std::int32_t a, b, c;
    std::int32_t op;         // a list whose first position stores -1
    std::uint32_t mask;      // a check list
    std::int16_t size;       // a group of three radio buttons
    std::int32_t values[4];  // the element a selector chooses
    // Keep this directly after values: a store at element 4 would land here, and the selector test
    // watches for that.
    std::int16_t percent;    // a box read leniently, stored in 16 bits
};

// Setting index does not by itself change the page; the rows that use the selector must be loaded
// again and shown. The index may lie outside the array, which one test relies on.
struct IndexSelector : ElementSelector {
    int index = 0;
    int ElementIndex() const override { return index; }
};

// With the row's offset of -1 the three positions stand for -1, 0 and 1.
constexpr const char* kOps[] = {"Nil", "==", "<"};
constexpr const char* kBits[] = {"bit 0", "bit 1", "bit 2"};

// A small page over a Sample, exchanged in the order name, 1, 2, 3, then the other rows.
class ExchangePage : public ::testing::Test {
protected:
    // The radio buttons have consecutive ids because their row names only the first, 22, and a
    // count of three.
    static constexpr ControlTemplate kControls[] = {
        {10, ControlKind::Edit, nullptr, 5, 5, 60, 12},
        {1, ControlKind::Edit, nullptr, 5, 20, 40, 12},
        {2, ControlKind::Edit, nullptr, 5, 35, 40, 12},
        {3, ControlKind::Edit, nullptr, 5, 50, 40, 12},
        {20, ControlKind::DropList, nullptr, 70, 5, 40, 60, kOps},
        {21, ControlKind::CheckList, nullptr, 70, 20, 60, 40, kBits},
        {22, ControlKind::RadioButton, "S", 5, 65, 20, 10},
        {23, ControlKind::RadioButton, "M", 30, 65, 20, 10},
        {24, ControlKind::RadioButton, "L", 55, 65, 20, 10},
        {25, ControlKind::Edit, nullptr, 5, 80, 40, 12},
        {26, ControlKind::Edit, nullptr, 50, 80, 40, 12},
    };
    static constexpr PageTemplate kTemplate{1, "Test", 140, 100, "Times New Roman", 8, kControls};

    ExchangePage() : exchange(page, prompts) {
        BuildPage(page, kTemplate);
        record = {"name", 1, 2, 3, 1, 0b101, 2, {10, 11, 12, 13}, 100};
        // The record is fetched through a function, not fixed here, so a test can unbind the page
        // later by setting bound to null.
        exchange.Rows<Sample>(
            [this] { return bound; },
            {
                {10, &Sample::name},
                {1, &Sample::a},
                {2, &Sample::b},
                {3, &Sample::c},
                {20, &Sample::op, ListPosition(-1)},
                {21, &Sample::mask, kCheckMask},
                {22, &Sample::size, RadioGroup(3)},
                {25, &Sample::values, selector},
                {26, &Sample::percent, ConvertedText(FormatExchangeInt, LeadingInt)},
            });
        // An empty integer box is refused and stops a read, so a test that types into one box
        // needs the others filled first.
        exchange.LoadAndShow();
    }
    template <typename T = QLineEdit>
    T* Box(int id) {
        return FindControl<T>(&page, id);
    }
    // Text put into a box without its notification, as no user can.
    void SetQuietly(int id, const QString& text) {
        // Unblocked, setText would run the row's handler, which reads the page, and may prompt and
        // store before the test makes its own read.
        const QSignalBlocker quiet(Box(id));
        Box(id)->setText(text);
    }
    // A widget has the keyboard focus only in an active window, so tests that check or depend on
    // focus call this first.
    void Activate() {
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    RecordingPrompts prompts;
    QWidget page;
    // Declared after prompts and page because its constructor takes both, and members are built in
    // declaration order.
    PageExchange exchange;
    IndexSelector selector;
    Sample record;
    Sample* bound = &record;
};

TEST_F(ExchangePage, ShowWritesEveryMemberAsDecimalText) {
    std::strcpy(record.name, "\xc0\xcc\xb8\xa7");  // 이름 in CP949
    record.c = -40;
    exchange.LoadAndShow();
    EXPECT_EQ(Box(10)->text(), QStringLiteral("이름"));
    EXPECT_EQ(Box(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(Box(2)->text(), QStringLiteral("2"));
    EXPECT_EQ(Box(3)->text(), QStringLiteral("-40"));
}

TEST_F(ExchangePage, ReadStopsAtTheFirstBadBoxWithPromptFocusAndSelection) {
    Activate();
    exchange.Show();
    SetQuietly(10, QStringLiteral("new"));
    SetQuietly(1, QStringLiteral("11"));
    SetQuietly(2, QStringLiteral("x"));
    SetQuietly(3, QStringLiteral("33"));

    EXPECT_FALSE(exchange.Read());
    EXPECT_EQ(exchange.Text(10), QStringLiteral("new"));
    EXPECT_EQ(exchange.Value(1), 11);
    EXPECT_EQ(exchange.Value(2), 2) << "the bad box's member keeps its value";
    EXPECT_EQ(exchange.Value(3), 3) << "members after the bad box are not read";
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("정수를 입력하십시오.")});
    EXPECT_TRUE(Box(2)->hasFocus());
    EXPECT_EQ(Box(2)->selectedText(), QStringLiteral("x"));

    SetQuietly(2, QStringLiteral(" 22 "));
    EXPECT_TRUE(exchange.Read());
    EXPECT_EQ(exchange.Value(2), 22);
    // The 33 has been waiting in its box since the failed read; with box 2 mended, the read now
    // gets that far.
    EXPECT_EQ(exchange.Value(3), 33);
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(record.b, 2) << "reading stores nothing";
}

TEST_F(ExchangePage, NotificationsReachHandlersOnlyOutsideAnExchange) {
    int changes = 0;
    bool seenRunning = false;
    exchange.OnTextChanged(1, [&] {
        ++changes;
        // Gathered over every call, so a later call outside an exchange cannot hide an earlier one
        // inside it.
        seenRunning = seenRunning || exchange.Running();
    });
    // Must differ from the 1 on show: a line edit signals only a real change of text, so an equal
    // value would prove nothing.
    record.a = 500;
    exchange.LoadAndShow();
    EXPECT_EQ(changes, 0) << "showing values triggers no handler";
    TypeOver(Box(1), QStringLiteral("7"));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(seenRunning);
    EXPECT_EQ(record.a, 7) << "the row's own handler read and stored the box";
}

TEST_F(ExchangePage, TypingStoresOnlyTheChangedBoxAndABadBoxStopsLaterOnes) {
    record.b = 20;  // the page still shows 2: only box 2's own handler stores it
    TypeOver(Box(1), QStringLiteral("10"));
    EXPECT_EQ(record.a, 10);
    EXPECT_EQ(record.b, 20);

    TypeOver(Box(2), QStringLiteral("x"));
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(record.b, 2) << "the bad box's handler stores the page field it could not read";
    // The read stops at box 2 again, hence the second prompt, and the handler of box 3 stores the
    // 3 its field still holds.
    TypeOver(Box(3), QStringLiteral("5"));
    EXPECT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(record.c, 3) << "a box after the bad one is not read";
    TypeOver(Box(2), QStringLiteral("7"));
    // Mending box 2 stored only b, so 5 is typed again to run the handler of box 3.
    TypeOver(Box(3), QStringLiteral("5"));
    EXPECT_EQ(record.b, 7);
    EXPECT_EQ(record.c, 5);
}

TEST_F(ExchangePage, AListShowsAndStoresItsPositionWithTheOffset) {
    auto* list = Box<QComboBox>(20);
    EXPECT_EQ(list->currentText(), QStringLiteral("<")) << "value 1 is position 2";
    // Home selects position 0, stored as 0 - 1 = -1; Down then selects position 1, stored as 0.
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(record.op, -1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(record.op, 0);

    record.op = 5;
    exchange.LoadAndShow();
    EXPECT_EQ(list->currentIndex(), -1) << "a value outside the list selects nothing";
    // Typing in another box reads the whole page, the list with no selection included. Position -1
    // must not be turned into a value and stored.
    TypeOver(Box(1), QStringLiteral("4"));
    EXPECT_EQ(record.op, 5) << "and stays as it is";
}

TEST_F(ExchangePage, ACheckListStoresItsMaskWhenTheSelectionMovesOrItGainsTheFocus) {
    Activate();
    auto* list = Box<QListWidget>(21);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(list->currentRow(), 0);

    record.mask = 0x80000005u;  // bit 31 has no line
    // The mask is rebuilt from the three lines, bits 0 and 2, so bit 31 is lost even though no
    // check mark changed.
    list->setFocus();
    EXPECT_EQ(record.mask, 0b101u) << "the focus stores the lines' mask";
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(record.mask, 0b101u) << "a check mark alone stores nothing";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(record.mask, 0b111u);
}

TEST_F(ExchangePage, ARadioGroupShowsAndStoresTheButtonsPosition) {
    EXPECT_TRUE(Box<QRadioButton>(24)->isChecked());
    QTest::mouseClick(Box<QRadioButton>(22), Qt::LeftButton);
    EXPECT_EQ(record.size, 0);
    EXPECT_FALSE(Box<QRadioButton>(24)->isChecked());

    // No button has position 7, so none is checked, and a read of the page must leave the value
    // alone.
    record.size = 7;
    exchange.LoadAndShow();
    for (int id : {22, 23, 24}) EXPECT_FALSE(Box<QRadioButton>(id)->isChecked()) << id;
    TypeOver(Box(1), QStringLiteral("4"));
    EXPECT_EQ(record.size, 7);
}

TEST_F(ExchangePage, AnElementRowFollowsItsSelector) {
    EXPECT_EQ(Box(25)->text(), QStringLiteral("10"));
    selector.index = 2;
    // Loads the rows that follow this selector into their fields; the box changes only with the
    // Show after it.
    exchange.LoadSelectedBy(selector);
    exchange.Show();
    EXPECT_EQ(Box(25)->text(), QStringLiteral("12"));
    TypeOver(Box(25), QStringLiteral("99"));
    EXPECT_EQ(record.values[2], 99);
    EXPECT_EQ(record.values[0], 10);

    selector.index = 4;  // outside the array: nothing is shown from it or stored into it
    exchange.LoadSelectedBy(selector);
    TypeOver(Box(25), QStringLiteral("5"));
    EXPECT_EQ(record.values[3], 13);
    EXPECT_EQ(record.percent, 100) << "the field after the array";
}

TEST_F(ExchangePage, AConvertedBoxTakesAnyTextAndStoresTheLowBits) {
    // 70000 does not fit in 16 bits; the low bits are 70000 - 65536 = 4464.
    TypeOver(Box(26), QStringLiteral("70000"));
    EXPECT_EQ(record.percent, 70000 - 65536);
    TypeOver(Box(26), QStringLiteral(" 12abc"));
    EXPECT_EQ(record.percent, 12);
    // No leading digits count as 0, without the prompt a plain integer box would give.
    TypeOver(Box(26), QStringLiteral("abc"));
    EXPECT_EQ(record.percent, 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ExchangePage, NothingIsStoredWhileThePageIsNotBound) {
    bound = nullptr;
    // An empty box would bring up the integer prompt if any handler read the page, so the lack of
    // a message shows that none did.
    TypeOver(Box(1), QString());
    QTest::keyClick(Box<QComboBox>(20), Qt::Key_Home);
    QTest::mouseClick(Box<QRadioButton>(22), Qt::LeftButton);
    EXPECT_TRUE(prompts.messages.isEmpty()) << "no handler read the page";
    EXPECT_EQ(record.op, 1);
    EXPECT_EQ(record.size, 2);
}

TEST_F(ExchangePage, TextBoxesTakeOnlyWhatTheFieldHoldsInCp949) {
    QLineEdit* box = Box(10);
    // The four bytes of "name" would count against the limit: 4 + 30 is already too long.
    box->clear();
    test::CommitText(box, QString(20, QChar(u'가')));  // 40 bytes: refused as a whole
    EXPECT_EQ(box->text(), QString());
    test::CommitText(box, QString(15, QChar(u'가')));  // 30 bytes
    EXPECT_EQ(box->text(), QString(15, QChar(u'가')));
    // The keys arrive one at a time, so "a" stays although "b" is refused, unlike the text above
    // that was put in at once.
    QTest::keyClicks(box, QStringLiteral("ab"));  // the 31st byte fits, the 32nd does not
    EXPECT_EQ(box->text(), QString(15, QChar(u'가')) + QStringLiteral("a"));
    EXPECT_EQ(std::strlen(record.name), 31u) << "stored as CP949 with its terminator";

    box->clear();
    // One character without a CP949 form refuses the whole text, the plain "A" included.
    test::CommitText(box, QStringLiteral("A\U0001F600"));  // no CP949 form
    EXPECT_EQ(box->text(), QString());
}

}  // namespace
}  // namespace vud::test
