// The Button page on its own: the header and the buttons in their exchange order, the hot key,
// the comparison and join lists, the count box, Back, Next and "&Add Button" with the caption,
// the texts limited to their fields, and the face picker whose pick sets the button's icon, drawn
// on the page at 50,400.
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <cstring>
#include <functional>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/SpriteWriter.h"
#include "icons/GradeSelFaceView.h"
#include "pages/ButtonPro.h"

namespace vud::test {
namespace {

using B = CButtonPro;
using M = MenuButton;

// Every number of button b from buttonIndexId to reserved2[3] is (b + 1) * 1000 + its position
// among them; the hot key is the letter b (modulo 26), the texts name the button, the comparisons
// run through the codes and the joins alternate.
void FillButtons(MenuTable& table) {
    // Fills all kMaxButtons records, not just those in use, so a test that raises the count or
    // adds a button finds known values in the records it uncovers: the last of a thousand shows
    // "info 1000".
    for (int b = 0; b < kMaxButtons; ++b) {
        M& button = table.buttons[b];
        // Writes the record as consecutive 4-byte numbers and leaves out the bytes from cmdInfo up
        // to gold. This pass has to come first, since the assignments below replace some of its
        // numbers with a hot key, comparison and join codes that the page can show.
        for (std::size_t at = 0; at < sizeof(M); at += 4) {
            if (at >= offsetof(M, cmdInfo) && at < offsetof(M, gold)) continue;
            // The value tells both the button and the field. upgradeCost lies 492 bytes into the
            // record, position 123, so the second button (b = 1) holds 2123 there, while
            // imageIndex at position 1 holds 2001.
            const std::int32_t v = (b + 1) * 1000 + static_cast<std::int32_t>(at / 4);
            std::memcpy(reinterpret_cast<char*>(&button) + at, &v, 4);
        }
        button.cmdHotkey = b % 26;
        std::snprintf(button.cmdInfo, sizeof button.cmdInfo, "info %d", b + 1);
        std::snprintf(button.needUpgrade, sizeof button.needUpgrade, "upgrade %d", b + 1);
        std::snprintf(button.cmdKanInfo, sizeof button.cmdKanInfo, "kan %d", b + 1);
        // Gives codes from -1 to 5, each comparison one step ahead of the one before. The first
        // button gets -1, 0, 1 and 2, so its first list shows "Nil" and its fourth ">".
        button.compareOp1 = b % 7 - 1;
        button.compareOp2 = (b + 1) % 7 - 1;
        button.compareOp3 = (b + 2) % 7 - 1;
        button.compareOp4 = (b + 3) % 7 - 1;
        // Joins are 0 or 1. The first button gets 0, 1, 0, so its second list shows "Or" and the
        // others "And".
        button.joinOp1 = b % 2;
        button.joinOp2 = (b + 1) % 2;
        button.joinOp3 = b % 2;
    }
    // The header numbers 100 to 103 stay apart from the button numbers, which start at 1000, so a
    // header box bound to a button field would show.
    for (int i = 0; i < 4; ++i) table.reserved[i] = 100 + i;
}

// Fixture with a page bound to a filled table of which five buttons are in use. The page writes
// into this same table, so a test types into a control and then checks the record directly. A test
// that changes the table itself must bind again or move to another button before the controls show
// the change.
class ButtonPage : public ::testing::Test {
protected:
    ButtonPage() : page(prompts, nullptr) {
        InitMenuTable(table);
        FillButtons(table);
        table.buttonCount = 5;
        page.Bind(&table);
    }
    // The helpers below name the namespace in their calls because the member hides the free
    // function of the same name.
    QString Text(int id) { return test::Text(page, id); }
    QLineEdit* Edit(int id) { return page.Control<QLineEdit>(id); }
    QComboBox* List(int id) { return page.Control<QComboBox>(id); }
    QString Caption() { return test::Caption(page, B::IDC_BUTTON_GROUP); }
    void Click(int id) { test::Click(page, id); }
    // Moves forward only, by real clicks on Next. The index counts from 0, so GoTo(2) shows
    // "Button 3". It must lie below the count: Next stops at the last button, and the loop would
    // never end for an index beyond it.
    void GoTo(int button) {
        while (page.current() < button) Click(B::IDC_NEXT);
    }
    const M& Button(int b) const { return table.buttons[b]; }

    // The declaration order matters: the page is constructed with the prompts, so they must come
    // before it, and it is destroyed ahead of both the prompts and the table it is bound to.
    RecordingPrompts prompts;
    MenuTable table;
    CButtonPro page;
};

// The count applies when its editing finishes, as one change: "50" typed on button 22 of 48 never
// acts on the 5 first; Tab applies it; "5" then moves to the last button in use.
TEST_F(ButtonPage, TheCountAppliesWhenItsEditingFinishes) {
    table.buttonCount = 48;
    // The count was changed behind the page's back, so the page is bound again to take 48 as its
    // limit. Otherwise GoTo(21) would rest on a count the page was never told about.
    page.Bind(&table);
    page.show();
    page.activateWindow();
    // Tab moves the focus, and so finishes the editing, only in an active window. The assertion
    // ends the test here when the window system does not activate the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    GoTo(21);
    QLineEdit* count = Edit(B::IDC_BUTTON_COUNT);
    count->setFocus();
    TypeOver(count, QStringLiteral("50"));
    // The text is typed but its editing is not finished. Had the first "5" been applied by itself,
    // the page would have jumped to button 5 and stayed there after "50", so index 21 is checked
    // as well as the count.
    EXPECT_EQ(table.buttonCount, 48);
    EXPECT_EQ(page.current(), 21);
    EXPECT_EQ(Caption(), QStringLiteral("Button 22/48"));
    QTest::keyClick(count, Qt::Key_Tab);
    EXPECT_EQ(table.buttonCount, 50);
    EXPECT_EQ(Caption(), QStringLiteral("Button 22/50"));

    count->setFocus();
    TypeOver(count, QStringLiteral("5"));
    // The lower count is still pending, so button 22 stays shown until ApplyPending. Then index 21
    // lies beyond a count of 5 and the page moves to index 4.
    EXPECT_EQ(page.current(), 21);
    page.exchange().ApplyPending();  // as hiding the page or a save does
    EXPECT_EQ(table.buttonCount, 5);
    EXPECT_EQ(Caption(), QStringLiteral("Button 5/5"));
    TypeCount(count, QStringLiteral("22"));  // a count equal to the current button's number
    // Covers the boundary. With 22 buttons index 21 is the last valid one; with 21 buttons the
    // last is index 20, so a count equal to the index must already move the page back by one.
    GoTo(21);
    TypeCount(count, QStringLiteral("21"));
    EXPECT_EQ(Caption(), QStringLiteral("Button 21/21")) << "the current button is beyond it";
}

TEST_F(ButtonPage, ShowsTheHeaderAndTheFirstButton) {
    // The numbers follow from FillButtons: the first button's positions 0 and 1 give 1000 and
    // 1001, and reserved[3] of the header gives 103.
    EXPECT_EQ(Caption(), QStringLiteral("Button 1/5"));
    EXPECT_EQ(Text(B::IDC_BUTTON_COUNT), QStringLiteral("5"));
    EXPECT_EQ(Text(B::IDC_HEADER_RESERVED3), QStringLiteral("103"));
    EXPECT_EQ(Text(B::IDC_BUTTON_INDEX_ID), QStringLiteral("1000"));
    EXPECT_EQ(Text(B::IDC_IMAGE_INDEX), QStringLiteral("1001"));
    EXPECT_EQ(Text(B::IDC_UPGRADE_COST), QString::number(Button(0).upgradeCost));
    EXPECT_EQ(Text(B::IDC_RESERVED2_3), QString::number(Button(0).reserved2[3]));
    EXPECT_EQ(Text(B::IDC_CMD_HOTKEY), QStringLiteral("A"));
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 1"));
    EXPECT_EQ(Text(B::IDC_CMD_KAN_INFO), QStringLiteral("kan 1"));
    EXPECT_EQ(List(B::IDC_COMPARE_OP1)->currentText(), QStringLiteral("Nil"));
    EXPECT_EQ(List(B::IDC_COMPARE_OP4)->currentText(), QStringLiteral(">"));
    EXPECT_EQ(List(B::IDC_JOIN_OP2)->currentText(), QStringLiteral("Or"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ButtonPage, BeforeBindingTheCaptionIsButtonOneOfOne) {
    // This page never gets a table. Add, Next and a finished count must each do nothing, which
    // leaves the caption as it was built.
    CButtonPro unbound(prompts, nullptr);
    EXPECT_EQ(test::Caption(unbound, B::IDC_BUTTON_GROUP), QStringLiteral("Button 1/1"));
    test::Click(unbound, B::IDC_ADD_BUTTON);
    test::Click(unbound, B::IDC_NEXT);
    TypeCount(unbound.Control<QLineEdit>(B::IDC_BUTTON_COUNT), QStringLiteral("4"));
    EXPECT_EQ(test::Caption(unbound, B::IDC_BUTTON_GROUP), QStringLiteral("Button 1/1"));
}

// Values outside the letters show as "#40", never as a letter (40 + 'A' is 'i'), and stay
// until a letter or "@" is typed over them or the box is cleared; other keys change nothing.
TEST_F(ButtonPage, TheHotKeyShowsItsLetterTheAtSignForNoneAndOtherValuesAsNumbers) {
    // Pairs a stored code with the text shown for it. Codes 0 to 25 stand for A to Z and -1 for no
    // hot key; the others here lie outside both, some just past an end (-2) and some further off
    // (32, 40, 300).
    const struct {
        std::int32_t stored;
        QString shown;
    } cases[] = {{-1, QStringLiteral("@")},   {25, QStringLiteral("Z")},
                 {40, QStringLiteral("#40")}, {32, QStringLiteral("#32")},
                 {-2, QStringLiteral("#-2")}, {300, QStringLiteral("#300")}};
    for (const auto& c : cases) {
        table.buttons[1].cmdHotkey = c.stored;
        // Binding returns to the first button and the click then loads the second one afresh, so
        // each case is read from the record and nothing is left over from the case before.
        page.Bind(&table);
        Click(B::IDC_NEXT);
        EXPECT_EQ(Text(B::IDC_CMD_HOTKEY), c.shown);
        // A number form is read-only, so ordinary keys cannot edit its digits, while a letter is
        // an ordinary editable text.
        EXPECT_EQ(Edit(B::IDC_CMD_HOTKEY)->isReadOnly(), c.shown.startsWith(u'#'));
    }
    // The loop ends with 300 stored and "#300" shown. An edit in another box must not turn that
    // text back into a code, or a value the page cannot express would be lost.
    TypeOver(Edit(B::IDC_GOLD), QStringLiteral("5"));
    EXPECT_EQ(Button(1).cmdHotkey, 300) << "kept until the hot key itself is edited";

    QLineEdit* hotkey = Edit(B::IDC_CMD_HOTKEY);
    hotkey->setFocus();
    // A digit is neither a letter nor "@", so both the text and the stored 300 stay. The "a" typed
    // next replaces the whole "#300" instead of being added to it, stores 0 and makes the box
    // editable again.
    QTest::keyClicks(hotkey, QStringLiteral("5"));
    EXPECT_EQ(hotkey->text(), QStringLiteral("#300"));
    EXPECT_EQ(Button(1).cmdHotkey, 300);
    QTest::keyClicks(hotkey, QStringLiteral("a"));
    EXPECT_EQ(hotkey->text(), QStringLiteral("a"));
    EXPECT_EQ(Button(1).cmdHotkey, 0);
    EXPECT_FALSE(hotkey->isReadOnly());
    // Both ways of removing the hot key store -1 but leave different texts: Backspace empties the
    // box and "@" stays visible. An empty typed text selects the Backspace case.
    for (const auto& [key, typed] :
         {std::pair{Qt::Key_Backspace, QString()}, std::pair{Qt::Key_At, QStringLiteral("@")}}) {
        table.buttons[1].cmdHotkey = 40;
        page.Bind(&table);
        Click(B::IDC_NEXT);
        hotkey->setFocus();
        if (typed.isEmpty()) {
            QTest::keyClick(hotkey, key);
        } else {
            QTest::keyClicks(hotkey, typed);
        }
        EXPECT_EQ(hotkey->text(), typed);
        EXPECT_EQ(Button(1).cmdHotkey, -1);
    }
}

// Upper and lower case give the same code, the distance from A: "q" and "Q" both store 16. A
// character that is no letter stores -1, as an empty box does, but the box does not rewrite what
// was typed.
TEST_F(ButtonPage, ATypedHotKeyStoresItsLetterOrNone) {
    Click(B::IDC_NEXT);
    const struct {
        QString typed;
        std::int32_t stored;
    } cases[] = {
        {QStringLiteral("q"), 16}, {QStringLiteral("Q"), 16},  {QStringLiteral("5"), -1},
        {QString(), -1},           {QStringLiteral("a"), 0},   {QStringLiteral("Z"), 25},
        {QStringLiteral("@"), -1}, {QStringLiteral("한"), -1},
    };
    for (const auto& c : cases) {
        // Starts each case from 7, which no case expects, so a box that stored nothing cannot pass
        // on the result of the case before it.
        table.buttons[1].cmdHotkey = 7;
        if (c.typed.isEmpty() || c.typed[0].unicode() < 0x80) {
            TypeOver(Edit(B::IDC_CMD_HOTKEY), c.typed);
        } else {
            // Text outside ASCII is committed as a whole instead of being typed over. The old
            // character must be selected first, because the box holds one character and would have
            // no room for another.
            Edit(B::IDC_CMD_HOTKEY)->selectAll();
            CommitText(Edit(B::IDC_CMD_HOTKEY), c.typed);
        }
        EXPECT_EQ(Button(1).cmdHotkey, c.stored) << c.typed.toStdString();
        EXPECT_EQ(Text(B::IDC_CMD_HOTKEY), c.typed) << "the box keeps what was typed";
    }
    EXPECT_EQ(Button(0).cmdHotkey, 0) << "other buttons untouched";
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ButtonPage, TheHotKeyBoxHoldsOneCharacter) {
    QLineEdit* hotkey = Edit(B::IDC_CMD_HOTKEY);
    hotkey->setFocus();
    // End drops any selection and puts the cursor behind the "A". The "x" would then be a second
    // character and is refused; with the letter still selected it would have replaced it.
    QTest::keyClick(hotkey, Qt::Key_End);
    QTest::keyClicks(hotkey, QStringLiteral("x"));
    EXPECT_EQ(hotkey->text(), QStringLiteral("A"));
    EXPECT_EQ(Button(0).cmdHotkey, 0);
    QTest::keyClick(hotkey, Qt::Key_Backspace);
    EXPECT_EQ(Button(0).cmdHotkey, -1);
    // The box is empty now, so "k" fits and stores 10, and the "x" after it is refused.
    QTest::keyClicks(hotkey, QStringLiteral("kx"));
    EXPECT_EQ(hotkey->text(), QStringLiteral("k"));
    EXPECT_EQ(Button(0).cmdHotkey, 10);
}

// List positions and codes differ for comparisons: position 0 is "Nil" with code -1, so a code is
// its position minus one. For joins the position is the code itself.
TEST_F(ButtonPage, TheListsStoreTheirChoiceAsCodes) {
    Click(B::IDC_NEXT);
    const struct {
        int list;
        std::int32_t M::*field;
        int position;
        std::int32_t stored;
    } cases[] = {
        {B::IDC_COMPARE_OP1, &M::compareOp1, 0, CompareNil},
        {B::IDC_COMPARE_OP2, &M::compareOp2, 6, CompareNotEqual},
        {B::IDC_COMPARE_OP3, &M::compareOp3, 1, CompareEqual},
        {B::IDC_COMPARE_OP4, &M::compareOp4, 4, CompareLessEqual},
        {B::IDC_JOIN_OP1, &M::joinOp1, 1, JoinOr},
        {B::IDC_JOIN_OP2, &M::joinOp2, 0, JoinAnd},
        {B::IDC_JOIN_OP3, &M::joinOp3, 1, JoinOr},
    };
    for (const auto& c : cases) {
        // 99 is in no list, so the check passes only if the choice was stored. For compareOp4 and
        // the three joins the position chosen is the one already shown (compareOp4 of this button
        // is 3, at position 4), so storing must follow the choice, not a change of position.
        table.buttons[1].*c.field = 99;
        Choose(List(c.list), c.position);
        EXPECT_EQ(Button(1).*c.field, c.stored) << c.list;
    }
    EXPECT_EQ(List(B::IDC_COMPARE_OP2)->currentText(), QStringLiteral("!="));
    EXPECT_EQ(Button(0).compareOp2, CompareEqual) << "other buttons untouched";
}

TEST_F(ButtonPage, AListChoiceReadsNoBoxAndAValueOutsideAListSelectsNothing) {
    // Leaves a number box with text that is no integer, then clears the messages so that a message
    // caused by the list choice itself would be noticed. A choice must be stored without reading
    // the boxes, and the bad text must stay.
    TypeOver(Edit(B::IDC_GOLD), QStringLiteral("x"));
    prompts.messages.clear();
    Choose(List(B::IDC_JOIN_OP1), 1);
    EXPECT_EQ(Button(0).joinOp1, JoinOr);
    EXPECT_TRUE(prompts.messages.isEmpty()) << "no box was read";
    EXPECT_EQ(Text(B::IDC_GOLD), QStringLiteral("x"));

    // Comparisons run from -1 to 5 and joins from 0 to 1, so 6, -2 and 2 each lie just outside
    // their list. They are written before Next, which is what loads this button into the controls.
    table.buttons[1].compareOp1 = 6;
    table.buttons[1].compareOp2 = -2;
    table.buttons[1].joinOp3 = 2;
    Click(B::IDC_NEXT);
    EXPECT_EQ(List(B::IDC_COMPARE_OP1)->currentIndex(), -1);
    EXPECT_EQ(List(B::IDC_COMPARE_OP2)->currentIndex(), -1);
    EXPECT_EQ(List(B::IDC_JOIN_OP3)->currentIndex(), -1);
    // Editing a box must leave the fields of the lists alone. Storing an empty selection here
    // would replace 6 and 2 with codes the user never chose.
    TypeOver(Edit(B::IDC_VALUE1), QStringLiteral("8"));
    EXPECT_EQ(Button(1).compareOp1, 6) << "kept while its list is not used";
    EXPECT_EQ(Button(1).joinOp3, 2);
}

TEST_F(ButtonPage, EditsWriteTheFieldOfTheCurrentButtonOrTheHeaderAtOnce) {
    GoTo(2);
    // Each case reads its field through a function, because the fields are plain members, elements
    // of two arrays and one number of the header.
    const struct {
        int box;
        std::function<std::int32_t()> field;
    } cases[] = {
        {B::IDC_UPGRADE_DELAY_TIME, [this] { return Button(2).upgradeDelayTime; }},
        {B::IDC_UPGRADE_COST, [this] { return Button(2).upgradeCost; }},
        {B::IDC_MANA_POINT, [this] { return Button(2).manaPoint; }},
        {B::IDC_RESERVED1, [this] { return Button(2).reserved[1]; }},
        {B::IDC_RESERVED2_2, [this] { return Button(2).reserved2[2]; }},
        {B::IDC_VALUE4, [this] { return Button(2).value4; }},
        {B::IDC_CONDITION3, [this] { return Button(2).condition3; }},
        {B::IDC_HEADER_RESERVED2, [this] { return table.reserved[2]; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each box gets its own negative number, from -40 for the first to -47 for the last, so
        // two boxes bound to the wrong fields cannot pass by holding the same value.
        TypeNumber(Edit(c.box), -40 - n);
        EXPECT_EQ(c.field(), -40 - n) << c.box;
        ++n;
    }
    Edit(B::IDC_CMD_INFO)->selectAll();
    CommitText(Edit(B::IDC_CMD_INFO), QStringLiteral("농부 훈련"));
    // Each of the four syllables takes two bytes in CP949, so with the space the text is nine
    // bytes. The record does not hold the UTF-8 that the source literal would suggest.
    EXPECT_STREQ(Button(2).cmdInfo, "\xB3\xF3\xBA\xCE \xC8\xC6\xB7\xC3") << "stored in CP949";
    // upgradeCost is position 123 of the record, so the second button still has 2123 although the
    // third one's cost was just edited.
    EXPECT_EQ(Button(1).upgradeCost, 2000 + 123) << "other buttons untouched";
    EXPECT_EQ(table.buttonCount, 5);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ButtonPage, TextBoxesTakeOnlyWhatTheirFieldsHold) {
    for (const int id : {B::IDC_CMD_INFO, B::IDC_NEED_UPGRADE, B::IDC_CMD_KAN_INFO}) {
        // A field has 128 bytes and the last is kept for the terminator, so of 130 letters the box
        // takes 127.
        TypeOver(Edit(id), QString(130, QLatin1Char('a')));
        EXPECT_EQ(Text(id), QString(127, QLatin1Char('a'))) << id;
        // 63 Hangul syllables are 126 bytes; a 64th does not fit, an ASCII letter does.
        Edit(id)->selectAll();
        CommitText(Edit(id), QString(63, QChar(u'가')));
        CommitText(Edit(id), QStringLiteral("가"));
        CommitText(Edit(id), QStringLiteral("b"));
        EXPECT_EQ(Text(id), QString(63, QChar(u'가')) + u'b') << id;
        Edit(id)->selectAll();
        // The whole text is selected, so an accepted character would replace it. One that CP949
        // cannot encode must be refused before the selection is removed, otherwise the box would
        // end up empty.
        CommitText(Edit(id), QStringLiteral("\U0001F600"));  // not in CP949
        EXPECT_EQ(Text(id), QString(63, QChar(u'가')) + u'b') << id;
    }
    // The limit counts encoded bytes, not characters: 63 syllables of two bytes and one letter
    // make 127, though the box shows 64 characters.
    EXPECT_EQ(std::strlen(Button(0).cmdInfo), 127u);
    EXPECT_EQ(std::strlen(Button(0).cmdKanInfo), 127u);
    EXPECT_EQ(Button(0).needUpgrade[127], '\0');
}

TEST_F(ButtonPage, BackAndNextStopAtTheFirstAndTheLastButton) {
    Click(B::IDC_BACK);
    EXPECT_EQ(page.current(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Button 1/5"));
    EXPECT_EQ(Text(B::IDC_BUTTON_INDEX_ID), QStringLiteral("1000"));
    // Four of the seven clicks move from index 0 to index 4; the other three must change nothing,
    // not even wrap round to the first button.
    for (int i = 0; i < 7; ++i) Click(B::IDC_NEXT);
    EXPECT_EQ(page.current(), 4);
    EXPECT_EQ(Caption(), QStringLiteral("Button 5/5"));
    EXPECT_EQ(Text(B::IDC_BUTTON_INDEX_ID), QStringLiteral("5000"));
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 5"));
    EXPECT_EQ(Text(B::IDC_CMD_HOTKEY), QStringLiteral("E"));
    Click(B::IDC_BACK);
    EXPECT_EQ(Caption(), QStringLiteral("Button 4/5"));
    EXPECT_EQ(Text(B::IDC_VALUE2), QString::number(Button(3).value2));
}

TEST_F(ButtonPage, ACountBelowOneShowsAndStoresOne) {
    GoTo(3);
    // The count is raised to 1, so index 3 is beyond it and the first button is shown with its own
    // values, not only with a new caption.
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("0"));
    EXPECT_EQ(Text(B::IDC_BUTTON_COUNT), QStringLiteral("1"));
    EXPECT_EQ(table.buttonCount, 1);
    EXPECT_EQ(page.current(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Button 1/1"));
    EXPECT_EQ(Text(B::IDC_BUTTON_INDEX_ID), QStringLiteral("1000"));
    // The corrected count equals the stored one, so the table does not change. The box must still
    // be rewritten from -7 to 1.
    TypeCountNumber(Edit(B::IDC_BUTTON_COUNT), -7);
    EXPECT_EQ(table.buttonCount, 1);
    EXPECT_EQ(Text(B::IDC_BUTTON_COUNT), QStringLiteral("1"));
}

TEST_F(ButtonPage, LoweringTheCountBelowTheCurrentButtonShowsTheNewLastOne) {
    GoTo(4);
    // Index 4 lies beyond a count of 3, so the page goes to index 2 and reloads every control from
    // that record, whose id is 3000.
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("3"));
    EXPECT_EQ(table.buttonCount, 3);
    EXPECT_EQ(page.current(), 2);
    EXPECT_EQ(Caption(), QStringLiteral("Button 3/3"));
    EXPECT_EQ(Text(B::IDC_BUTTON_INDEX_ID), QStringLiteral("3000"));
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 3"));
    // The list position is the code plus one. This button's compareOp1 is 2 % 7 - 1 = 1, so
    // position 2 must be selected.
    EXPECT_EQ(List(B::IDC_COMPARE_OP1)->currentIndex(), Button(2).compareOp1 + 1);

    // Raising it keeps the button shown and brings the others back as they were.
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("5"));
    EXPECT_EQ(Caption(), QStringLiteral("Button 3/5"));
    Click(B::IDC_NEXT);
    Click(B::IDC_NEXT);
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 5"));
}

TEST_F(ButtonPage, TheCountStaysWithinTheTablesThousandButtons) {
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("1001"));
    EXPECT_EQ(table.buttonCount, 1000);
    EXPECT_EQ(Text(B::IDC_BUTTON_COUNT), QStringLiteral("1000"));
    EXPECT_EQ(Caption(), QStringLiteral("Button 1/1000"));
    // This number does not fit in 32 bits. It must count as too large and give 1000, not wrap
    // round to some other count or be refused as text.
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("99999999999"));
    EXPECT_EQ(table.buttonCount, 1000);

    Click(B::IDC_ADD_BUTTON);
    EXPECT_EQ(table.buttonCount, 1000) << "Add at a full table does nothing";
    EXPECT_EQ(page.current(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Button 1/1000"));

    // One record is still free, so Add takes the last one and shows it; the Add and Next that
    // follow find the table full and leave the page at index 999.
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("999"));
    Click(B::IDC_ADD_BUTTON);
    EXPECT_EQ(Caption(), QStringLiteral("Button 1000/1000"));
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 1000"));
    Click(B::IDC_ADD_BUTTON);
    Click(B::IDC_NEXT);
    EXPECT_EQ(table.buttonCount, 1000);
    EXPECT_EQ(page.current(), 999);
    // A file is a 56-byte header and 512 bytes for each button in use, here 512056 bytes.
    EXPECT_EQ(EncodeMenuFile(table).size(), 56u + 512u * 1000u);
}

// Add raises the count by one and goes to the new last button without clearing its record, so
// "info 4", filled in before the button was in use, appears.
TEST_F(ButtonPage, AddButtonShowsTheNewLastButtonAsItsRecordHoldsIt) {
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("3"));
    Click(B::IDC_ADD_BUTTON);
    EXPECT_EQ(table.buttonCount, 4);
    EXPECT_EQ(page.current(), 3);
    EXPECT_EQ(Caption(), QStringLiteral("Button 4/4"));
    EXPECT_EQ(Text(B::IDC_BUTTON_COUNT), QStringLiteral("4"));
    EXPECT_EQ(Text(B::IDC_BUTTON_INDEX_ID), QStringLiteral("4000"));
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 4"));

    // A record never used shows the defaults.
    MenuTable fresh;
    // The initialised table has one button in use, so Add leads to 2 of 2. Its defaults are
    // visible in the controls: hot key 0 shows as "A", a comparison of -1 as "Nil" and a join of 0
    // as "And".
    InitMenuTable(fresh);
    page.Bind(&fresh);
    Click(B::IDC_ADD_BUTTON);
    EXPECT_EQ(Caption(), QStringLiteral("Button 2/2"));
    EXPECT_EQ(Text(B::IDC_CMD_HOTKEY), QStringLiteral("A"));
    EXPECT_EQ(Text(B::IDC_GOLD), QStringLiteral("0"));
    EXPECT_EQ(List(B::IDC_COMPARE_OP3)->currentText(), QStringLiteral("Nil"));
    EXPECT_EQ(List(B::IDC_JOIN_OP1)->currentText(), QStringLiteral("And"));
}

TEST_F(ButtonPage, BindingAgainShowsButtonOne) {
    GoTo(3);
    // Even the same table counts as a new one: the page does not keep its position.
    page.Bind(&table);
    EXPECT_EQ(page.current(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Button 1/5"));
    EXPECT_EQ(Text(B::IDC_CMD_INFO), QStringLiteral("info 1"));
}

TEST_F(ButtonPage, UpgradeDelayAndCostAreWrittenWithTheMenuFile) {
    TempDir dir;
    GoTo(1);
    TypeOver(Edit(B::IDC_UPGRADE_DELAY_TIME), QStringLiteral("450"));
    TypeOver(Edit(B::IDC_UPGRADE_COST), QStringLiteral("275"));
    ASSERT_TRUE(MenuFormat().WriteFile(dir / "QovButton.wbx", table).ok);
    const std::vector<std::uint8_t> bytes = ReadBytes(dir / "QovButton.wbx");
    // Checked with an assertion because the reads below rely on it: five buttons make 2616 bytes,
    // and the offsets used are 1056 and 1060.
    ASSERT_EQ(bytes.size(), 56u + 512u * 5u);
    // Skips the header (56) and the first button (512) to reach the second one, then goes to the
    // delay at byte 488 of the record. The cost follows four bytes later.
    EXPECT_EQ(I32At(bytes, 56 + 512 + 488), 450);
    EXPECT_EQ(I32At(bytes, 56 + 512 + 492), 275);
}

// The exchange order: a box that does not hold an integer stops every read at itself, so the
// box before it in the order still stores what is typed into it and the box after it does not.
TEST_F(ButtonPage, AnEditStoresOnlyWhenNoBoxBeforeItInTheOrderHoldsBadText) {
    // These makers return functions that read the first button, or the header, when called. The
    // list below can therefore be built once and still give the value stored at the moment of each
    // check.
    auto number = [this](std::int32_t M::*f) {
        return [this, f] { return QString::number(Button(0).*f); };
    };
    auto element = [this](auto f, int i) {
        return [this, f, i] { return QString::number((Button(0).*f)[i]); };
    };
    auto text = [this](auto f) { return [this, f] { return QString::fromUtf8(Button(0).*f); }; };
    auto header = [this](int i) {
        return [this, i] { return QString::number(table.reserved[i]); };
    };
    auto hotkey = [this] { return QString(QChar(u'A' + Button(0).cmdHotkey)); };
    // Names the boxes in the order the page exchanges them, which is neither the order of the
    // record nor that of the screen ids. The loop below uses only neighbours, so moving one box in
    // the page's exchange needs the same move here.
    const std::vector<std::pair<int, std::function<QString()>>> order = {
        {B::IDC_HEADER_RESERVED0, header(0)},
        {B::IDC_HEADER_RESERVED1, header(1)},
        {B::IDC_HEADER_RESERVED2, header(2)},
        {B::IDC_HEADER_RESERVED3, header(3)},
        {B::IDC_RESERVED0, element(&M::reserved, 0)},
        {B::IDC_RESERVED1, element(&M::reserved, 1)},
        {B::IDC_RESERVED2_0, element(&M::reserved2, 0)},
        {B::IDC_RESERVED2_1, element(&M::reserved2, 1)},
        {B::IDC_RESERVED2_2, element(&M::reserved2, 2)},
        {B::IDC_STONE, number(&M::stone)},
        {B::IDC_TREE, number(&M::tree)},
        {B::IDC_COMMAND, number(&M::command)},
        {B::IDC_IMAGE_INDEX, number(&M::imageIndex)},
        {B::IDC_BUTTON_INDEX_ID, number(&M::buttonIndexId)},
        {B::IDC_CONDITION1, number(&M::condition1)},
        {B::IDC_CONDITION2, number(&M::condition2)},
        {B::IDC_CONDITION3, number(&M::condition3)},
        {B::IDC_CONDITION4, number(&M::condition4)},
        {B::IDC_GOLD, number(&M::gold)},
        {B::IDC_NEED_UPGRADE, text(&M::needUpgrade)},
        {B::IDC_CMD_HOTKEY, hotkey},
        {B::IDC_CMD_INFO, text(&M::cmdInfo)},
        {B::IDC_CMD_KAN_INFO, text(&M::cmdKanInfo)},
        {B::IDC_MANA_POINT, number(&M::manaPoint)},
        {B::IDC_OPERAND, number(&M::operand)},
        {B::IDC_RESERVED2_3, element(&M::reserved2, 3)},
        {B::IDC_VALUE1, number(&M::value1)},
        {B::IDC_VALUE2, number(&M::value2)},
        {B::IDC_VALUE3, number(&M::value3)},
        {B::IDC_VALUE4, number(&M::value4)},
        {B::IDC_UPGRADE_COST, number(&M::upgradeCost)},
        {B::IDC_UPGRADE_DELAY_TIME, number(&M::upgradeDelayTime)},
    };
    int typed = 0;
    auto typeNew = [&](std::size_t i) {
        // The counter grows with each call, so no number or text repeats an earlier one. Numbers
        // start at 70001, well above those of FillButtons for the first button and the header, so
        // a check cannot pass on an old value.
        ++typed;
        const int id = order[i].first;
        const QString value =
            id == B::IDC_CMD_HOTKEY ? QString(QChar(u'A' + typed % 26))
            : id == B::IDC_NEED_UPGRADE || id == B::IDC_CMD_INFO || id == B::IDC_CMD_KAN_INFO
                ? QStringLiteral("text %1").arg(typed)
                : QString::number(70000 + typed);
        TypeOver(Edit(id), value);
        return value;
    };
    // Starts at 1 so that there is a box before the bad one. For the last box there is none after
    // it, and that half of the check is left out.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const int bad = order[k].first;
        if (bad == B::IDC_NEED_UPGRADE || bad == B::IDC_CMD_HOTKEY || bad == B::IDC_CMD_INFO ||
            bad == B::IDC_CMD_KAN_INFO)
            continue;  // these take any text
        const QString before = Text(bad);
        TypeOver(Edit(bad), QStringLiteral("x"));
        // The bad text must leave the field as it was, since the read stops at this box before
        // storing it.
        EXPECT_EQ(order[k].second(), before) << bad;
        const QString stored = typeNew(k - 1);
        EXPECT_EQ(order[k - 1].second(), stored) << order[k - 1].first << " comes before " << bad;
        if (k + 1 < order.size()) {
            const QString kept = order[k + 1].second();
            typeNew(k + 1);
            EXPECT_EQ(order[k + 1].second(), kept) << order[k + 1].first << " comes after " << bad;
        }
        // Puts the good text back, which also lets the box after it be read. In the first round
        // header box 2 is typed as 70002 while box 1 is bad; the next round expects that 70002 to
        // be stored already when it starts.
        TypeOver(Edit(bad), before);
    }
    // The count box comes first: bad text anywhere else leaves it working.
    TypeOver(Edit(B::IDC_HEADER_RESERVED0), QStringLiteral("x"));
    TypeCount(Edit(B::IDC_BUTTON_COUNT), QStringLiteral("2"));
    EXPECT_EQ(table.buttonCount, 2);
}

// Icons of three sizes with every pixel different and opacities 0, 128 and 255 in turn, so that
// a drawing of the wrong icon, at the wrong place or without its opacities shows.
std::vector<SpriteGroupImages> PatternIcons() {
    std::vector<SpriteGroupImages> groups;
    int seed = 0;
    // The three groups number their icons in one sequence: 0 to 2 are 32 x 32, 3 and 4 are 64 x
    // 48, and 5 to 8 are 16 x 16. The seed runs on across the groups and so equals the icon
    // number.
    for (const auto& [w, h, frames] : {std::tuple{32, 32, 3}, {64, 48, 2}, {16, 16, 4}}) {
        SpriteGroupImages g;
        g.width = static_cast<std::uint16_t>(w);
        g.height = static_cast<std::uint16_t>(h);
        for (int f = 0; f < frames; ++f, ++seed) {
            SpriteImage image;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // A 5-5-5 pixel: red grows with x, green with y, and blue is the icon number.
                    // At x = 16 of 32 red is 16 * 31 / 32 = 15. A shifted or mirrored icon changes
                    // red or green, a wrong icon of the same size changes blue.
                    image.pixels.push_back(
                        static_cast<std::uint16_t>((x * 31 / w) << 10 | (y * 31 / h) << 5 | seed));
                    // The opacities run in diagonals of 255, 128 and 0 that move by one pixel from
                    // icon to icon, so even neighbouring icons of one group differ in which pixels
                    // let the background through.
                    const int a = (x + y + seed) % 3;
                    image.alpha.push_back(a == 0 ? 255 : a == 1 ? 128 : 0);
                }
            g.frames.push_back(std::move(image));
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

// Adds the icons and a visible page, since the drawing is checked by reading the window itself.
// The icons pass through the sprite file encoder and decoder first, so the page gets them in the
// form a loaded file gives.
class ButtonPageWithIcons : public ButtonPage {
protected:
    ButtonPageWithIcons() {
        icons.DecodeSpriteFile(EncodeSpriteFile(PatternIcons()));
        page.SetIconGroups(icons);
        page.resize(900, 600);  // as the main window sizes its pages: taller than the template
        page.show();
        QCoreApplication::processEvents();
    }
    CGradeSelFaceView& Picker() { return *page.facePicker(); }
    // Clicks icon k where the picker shows it.
    void ClickIcon(int k) {
        // The positions are read from the frames, so the layout has to be done before f->x and
        // f->y are used.
        Picker().LayoutIcons();
        const SpriteFrame* f = SpriteFrameByIconIndex(Picker().groupList(), k);
        // The scroll bar limits the value to its range, so an icon near the end does not reach the
        // top of the view. The click therefore subtracts the value actually reached: with y = 200
        // and a maximum of 150 it lands at 53.
        Picker().verticalScrollBar()->setValue(f->y);
        const QPoint at(f->x + 3, f->y + 3 - Picker().verticalScrollBar()->value());
        QTest::mouseClick(Picker().viewport(), Qt::LeftButton, {}, at);
    }
    // What the page shows in the icon's place: the frame blitted over black.
    static QImage Blitted(const SpriteGroupList& list, int k) {
        const SpriteFrame* f = SpriteFrameByIconIndex(list.firstGroup, k);
        auto buffer = AllocDibBuffer(f->width, f->height);
        ClearDibBuffer(f->width, f->height, buffer.get(), 0);
        BlitPackedSprite(f->width, f->height, 0, 0, f->width, f->height, buffer.get(),
                         f->packedPixels.get(), f->packedAlpha.get());
        // QImage only wraps the buffer here. The conversion to another format makes a copy of its
        // own, so the returned image does not depend on the buffer, which is local to this
        // function.
        return QImage(reinterpret_cast<const uchar*>(buffer.get()), f->width, f->height,
                      static_cast<qsizetype>(DibStride(f->width)), QImage::Format_RGB555)
            .convertToFormat(QImage::Format_RGB32);
    }
    // What the window shows at the icon's place once the pending repaints are done.
    QImage Grab(QSize size) {
        // A repaint can post further events, so the queue is processed several times before the
        // screen is read.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Reads what the window really shows, not a fresh rendering of the widget, so remains of
        // an earlier drawing are caught. The result is converted to the same format as Blitted
        // gives, because images of different formats do not compare equal.
        return page.screen()
            ->grabWindow(page.winId(), B::kIconPosition.x(), B::kIconPosition.y(), size.width(),
                         size.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The icon k is what the page shows at 50,400.
    void ExpectIconShown(int k) {
        const QImage expected = Blitted(icons, k);
        EXPECT_EQ(Grab(expected.size()), expected) << "icon " << k;
    }

    SpriteGroupList icons;
};

// The picker grows with the page from its hidden placeholder's top-left to the right and bottom
// edges, as the Grade page's does, and is never smaller than the placeholder.
TEST_F(ButtonPageWithIcons, ThePickerFollowsThePageFromItsPlaceholder) {
    EXPECT_EQ(Picker().groupList(), icons.firstGroup);
    const QRect area = page.Control(B::IDC_PICKER_AREA)->geometry();
    const QSize tmpl = page.templateSize();
    page.resize(tmpl.width() + 200, tmpl.height() + 100);
    // QRect takes its bottom-right corner as the last pixel inside. The page's last column is at
    // template width + 199, so the picker stops ten pixels before the right edge, and its last
    // row, template height + 99, is the page's last row.
    EXPECT_EQ(Picker().geometry(),
              QRect(area.topLeft(), QPoint(tmpl.width() + 189, tmpl.height() + 99)));
    page.resize(300, 200);  // smaller than the template: the page scrolls
    EXPECT_EQ(Picker().geometry().topLeft(), area.topLeft());
    EXPECT_GE(Picker().width(), area.width());
    EXPECT_GE(Picker().height(), area.height());
    EXPECT_FALSE(page.Control(B::IDC_PICKER_AREA)->isVisible());
    EXPECT_EQ(ControlId(&Picker()), CGradeSelFaceView::kControlId);
}

TEST_F(ButtonPageWithIcons, APickShowsTheIndexAndDrawsThatIconAt50And400) {
    GoTo(2);
    // Icons 4, 8 and 0 come from the three groups, so the picks also change the size drawn, from
    // 64 x 48 to 16 x 16 to 32 x 32, and include both the first and the last icon.
    ClickIcon(4);
    // Handled before the click returned.
    EXPECT_EQ(Text(B::IDC_IMAGE_INDEX), QStringLiteral("4"));
    EXPECT_EQ(Button(2).imageIndex, 4);
    EXPECT_EQ(Button(1).imageIndex, 2000 + 1) << "other buttons untouched";
    ExpectIconShown(4);
    ClickIcon(8);
    EXPECT_EQ(Button(2).imageIndex, 8);
    ExpectIconShown(8);
    ClickIcon(0);
    ExpectIconShown(0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ButtonPageWithIcons, TheIconFollowsTheButtonShown) {
    // One icon from each group, set before binding because that loads the first button. Going back
    // must bring icon 6 again from the record, not keep the icon last drawn.
    table.buttons[0].imageIndex = 1;
    table.buttons[1].imageIndex = 6;
    table.buttons[2].imageIndex = 3;
    page.Bind(&table);
    ExpectIconShown(1);
    Click(B::IDC_NEXT);
    ExpectIconShown(6);
    Click(B::IDC_NEXT);
    ExpectIconShown(3);
    Click(B::IDC_BACK);
    ExpectIconShown(6);
}

TEST_F(ButtonPageWithIcons, TheFirstIconNotBelowTheIndexIsDrawnAndNoneKeepsTheLastOne) {
    TypeOver(Edit(B::IDC_IMAGE_INDEX), QStringLiteral("5"));
    EXPECT_EQ(Button(0).imageIndex, 5);
    ExpectIconShown(5);  // at the next repaint
    // Every icon number is above -3, so the first one, icon 0, is drawn while the record keeps the
    // -3 as typed.
    TypeNumber(Edit(B::IDC_IMAGE_INDEX), -3);
    EXPECT_EQ(Button(0).imageIndex, -3);
    ExpectIconShown(0);
    // Picks 7 because it is neither the first nor the last icon: falling back to 0 or to 8 for an
    // index that is too high would then show.
    ClickIcon(7);
    TypeOver(Edit(B::IDC_IMAGE_INDEX), QStringLiteral("9"));  // past the last icon (8)
    EXPECT_EQ(Button(0).imageIndex, 9);
    ExpectIconShown(7);
    Click(B::IDC_NEXT);  // image index 2001
    ExpectIconShown(7);
    EXPECT_EQ(page.shownFrame(), SpriteFrameByIconIndex(icons.firstGroup, 7));
}

TEST_F(ButtonPageWithIcons, ASmallerIconLeavesNothingOfTheLargerOneBefore) {
    // Gives the background that belongs under the icon, taken from a page of the same size showing
    // the same button, so the comparison does not depend on a fixed colour.
    CButtonPro plain(prompts, nullptr);  // the same page without icons
    plain.Bind(&table);
    plain.resize(page.size());
    plain.show();
    const QSize large(64, 48);
    const QImage background =
        plain.grab(QRect(B::kIconPosition, large)).toImage().convertToFormat(QImage::Format_RGB32);

    ClickIcon(3);  // 64 x 48
    ExpectIconShown(3);
    ClickIcon(5);  // 16 x 16
    QImage shown = Grab(large);
    EXPECT_EQ(shown.copy(0, 0, 16, 16), Blitted(icons, 5));
    // The expected picture is the bare background with the 16 x 16 corner, already checked above,
    // copied in. The other 2816 pixels of the 64 x 48 area must have been restored after the
    // larger icon.
    QImage expected = background;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) expected.setPixel(x, y, shown.pixel(x, y));
    EXPECT_EQ(shown, expected);
}

TEST_F(ButtonPageWithIcons, AnIconWithoutPixelsDrawsNothing) {
    SpriteGroupList blank;
    AddBlankIcons(blank, {{32, 32, 2}});
    CButtonPro plain(prompts, nullptr);
    plain.Bind(&table);
    plain.resize(page.size());
    plain.show();
    // Draws a visible icon first, so that the blank one has something to remove; without it the
    // check could pass though the page had not repainted.
    ClickIcon(0);
    ExpectIconShown(0);
    page.SetIconGroups(blank);
    ClickIcon(1);
    EXPECT_EQ(Button(0).imageIndex, 1);
    // The blank icon still becomes the shown frame. It differs from an index without an icon,
    // where the earlier frame stays, and so its place must look like that of a page without icons.
    EXPECT_EQ(page.shownFrame(), SpriteFrameByIconIndex(blank.firstGroup, 1));
    EXPECT_EQ(Grab(QSize(32, 32)), plain.grab(QRect(B::kIconPosition, QSize(32, 32)))
                                       .toImage()
                                       .convertToFormat(QImage::Format_RGB32));
}

TEST_F(ButtonPageWithIcons, APickBeforeTheTableIsBoundChangesNothing) {
    CButtonPro unbound(prompts, nullptr);
    unbound.SetIconGroups(icons);
    const QString before = test::Text(unbound, B::IDC_IMAGE_INDEX);
    // The event a pick sends is delivered directly, since only the page's handling matters here.
    // sendEvent returns after the handler has run and does not take the event over, so it can live
    // on the stack.
    IconPickedEvent picked(4);
    QCoreApplication::sendEvent(&unbound, &picked);
    EXPECT_EQ(test::Text(unbound, B::IDC_IMAGE_INDEX), before);
}

}  // namespace
}  // namespace vud::test
