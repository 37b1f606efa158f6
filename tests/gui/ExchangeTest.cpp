// The data exchange every page uses: the integer rules, reading and showing as a whole, the
// integer prompt, and notifications held back while an exchange runs.
#include <QLineEdit>
#include <QWidget>
#include <limits>

#include "GuiTestSupport.h"
#include "pages/DataExchange.h"
#include "pages/PageTemplate.h"
#include "sheets/ControlId.h"

namespace vud {
namespace {

using test::RecordingPrompts;
using test::TypeOver;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct IntCase {
    const char* text;
    std::optional<std::int32_t> value;  // nothing: refused
    const char* why;
};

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
    for (std::int32_t v : {0, 1, -1, 123456, kMax, kMin}) {
        EXPECT_EQ(ParseExchangeInt(FormatExchangeInt(v)), v);
    }
}

// A small page: a name box and three integer boxes, exchanged in the order name, 1, 2, 3.
class ExchangePage : public ::testing::Test {
protected:
    static constexpr ControlTemplate kControls[] = {
        {10, ControlKind::Edit, nullptr, 5, 5, 60, 12, {}, 31},
        {1, ControlKind::Edit, nullptr, 5, 20, 40, 12},
        {2, ControlKind::Edit, nullptr, 5, 35, 40, 12},
        {3, ControlKind::Edit, nullptr, 5, 50, 40, 12},
    };
    static constexpr PageTemplate kTemplate{1, "Test", 100, 70, "Times New Roman", 8, kControls};

    ExchangePage() : exchange(page, prompts) {
        BuildPage(page, kTemplate);
        exchange.Text(10, &name);
        exchange.Int(1, &a);
        exchange.Int(2, &b);
        exchange.Int(3, &c);
    }
    QLineEdit* Box(int id) { return FindControl<QLineEdit>(&page, id); }

    RecordingPrompts prompts;
    QWidget page;
    PageExchange exchange;
    QString name;
    std::int32_t a = 1, b = 2, c = 3;
};

TEST_F(ExchangePage, ShowWritesEveryMemberAsDecimalText) {
    name = QStringLiteral("이름");
    c = -40;
    exchange.Show();
    EXPECT_EQ(Box(10)->text(), QStringLiteral("이름"));
    EXPECT_EQ(Box(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(Box(2)->text(), QStringLiteral("2"));
    EXPECT_EQ(Box(3)->text(), QStringLiteral("-40"));
}

TEST_F(ExchangePage, ReadStopsAtTheFirstBadBoxWithPromptFocusAndSelection) {
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    exchange.Show();
    Box(10)->setText(QStringLiteral("new"));
    Box(1)->setText(QStringLiteral("11"));
    Box(2)->setText(QStringLiteral("x"));
    Box(3)->setText(QStringLiteral("33"));

    EXPECT_FALSE(exchange.Read());
    EXPECT_EQ(name, QStringLiteral("new"));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 2) << "the bad box's member keeps its value";
    EXPECT_EQ(c, 3) << "members after the bad box are not read";
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("정수를 입력하십시오.")});
    EXPECT_TRUE(Box(2)->hasFocus());
    EXPECT_EQ(Box(2)->selectedText(), QStringLiteral("x"));

    Box(2)->setText(QStringLiteral(" 22 "));
    EXPECT_TRUE(exchange.Read());
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, 33);
    EXPECT_EQ(prompts.messages.size(), 1);
}

TEST_F(ExchangePage, NotificationsReachHandlersOnlyOutsideAnExchange) {
    int changes = 0;
    bool seenRunning = false;
    exchange.OnTextChanged(1, [&] {
        ++changes;
        seenRunning = seenRunning || exchange.Running();
    });
    a = 500;
    exchange.Show();
    EXPECT_EQ(changes, 0) << "showing values triggers no handler";
    TypeOver(Box(1), QStringLiteral("7"));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(seenRunning);
}

TEST_F(ExchangePage, TextBoxesTakeOnlyWhatTheFieldHoldsInCp949) {
    QLineEdit* box = Box(10);
    test::CommitText(box, QString(20, QChar(u'가')));  // 40 bytes: refused as a whole
    EXPECT_EQ(box->text(), QString());
    test::CommitText(box, QString(15, QChar(u'가')));  // 30 bytes
    EXPECT_EQ(box->text(), QString(15, QChar(u'가')));
    QTest::keyClicks(box, QStringLiteral("ab"));  // the 31st byte fits, the 32nd does not
    EXPECT_EQ(box->text(), QString(15, QChar(u'가')) + QStringLiteral("a"));

    box->clear();
    test::CommitText(box, QStringLiteral("A\U0001F600"));  // no CP949 form
    EXPECT_EQ(box->text(), QString());
}

}  // namespace
}  // namespace vud
