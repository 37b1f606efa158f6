// The Grade page on its own: the grade fields in their exchange order, Back and Next with the
// caption, the two selectors, the image file button, and the face picker whose pick sets both
// face icons of the grade.
#include <QLineEdit>
#include <QScrollBar>
#include <cstring>
#include <functional>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "icons/GradeSelFaceView.h"
#include "pages/GradePro.h"

namespace vud::test {
namespace {

using G = CGradePro;
using R = GradeRecord;

// Every number of grade g is (g + 1) * 1000 + its position among the grade's numbers.
void FillGrades(CharacterRecord& record) {
    // All kMaxGrades grades are filled, not just those in use, so a value read from the wrong
    // grade shows by its thousands digit.
    for (int g = 0; g < kMaxGrades; ++g) {
        R& grade = record.grades[g];
        // From charBigFace to the end of the struct the memory is treated as 32-bit integers
        // without gaps. hitPoint stands at position 7, so it gets 1007 in grade 0 and 2007 in
        // grade 1. A field of another size in this range would break the values the tests expect.
        constexpr std::size_t first = offsetof(R, charBigFace);
        for (std::size_t i = 0; first + 4 * i < sizeof(R); ++i) {
            const std::int32_t v = (g + 1) * 1000 + static_cast<std::int32_t>(i);
            std::memcpy(reinterpret_cast<char*>(&grade) + first + 4 * i, &v, 4);
        }
        std::snprintf(grade.imageFile, sizeof grade.imageFile, "grade%d.bpt", g + 1);
        std::snprintf(grade.gradeTitle, sizeof grade.gradeTitle, "Title %d", g + 1);
    }
}

// The tests compare two sides: Text and Caption read what the page shows, Grade reads the bound
// record directly. GoogleTest builds a new fixture for each test, so edits do not carry over.
class GradePage : public ::testing::Test {
protected:
    GradePage() : page(prompts, nullptr) {
        // The order matters: filling comes after the initialisation, which would otherwise
        // overwrite the values, and Bind comes last because it loads the boxes from the record as
        // it stands then.
        InitCharacterRecord(record);
        FillGrades(record);
        record.numberOfGrade = 3;
        page.Bind(&record);
    }
    // The test:: qualifier is needed because the member of the same name hides the free function.
    QString Text(int id) { return test::Text(page, id); }
    QLineEdit* Edit(int id) { return page.Control<QLineEdit>(id); }
    QString Caption() { return test::Caption(page, G::IDC_GRADE_GROUP); }
    void Click(int id) { test::Click(page, id); }
    const R& Grade(int g) const { return record.grades[g]; }

    // Declared before the page so that it is built first and destroyed last; the page reports
    // through it. The record stands before the page for the same reason, as the page writes into
    // it.
    RecordingPrompts prompts;
    CharacterRecord record;
    CGradePro page;
};

TEST_F(GradePage, ShowsTheFirstGradeWithTheTemplateCaption) {
    // The record already has three grades in use, yet the caption reads 1/1 until the shown event
    // below refreshes it.
    EXPECT_EQ(Caption(), QStringLiteral("Grade 1/1")) << "Bind leaves the caption";
    EXPECT_EQ(Text(G::IDC_IMAGE_FILE), QStringLiteral("grade1.bpt"));
    EXPECT_EQ(Text(G::IDC_GRADE_TITLE), QStringLiteral("Title 1"));
    EXPECT_EQ(Text(G::IDC_CHAR_BIG_FACE), QString::number(Grade(0).charBigFace));
    EXPECT_EQ(Text(G::IDC_CREATE_BASE_MANA_PERCENT),
              QString::number(Grade(0).createBaseManaPercent));
    // Both selectors start at element 0, so the speed box below must show speed[0].
    EXPECT_EQ(Text(G::IDC_RESERVED_POSITION), QStringLiteral("00"));
    EXPECT_EQ(Text(G::IDC_SPEED_POSITION), QStringLiteral("00"));
    EXPECT_EQ(Text(G::IDC_SPEED), QString::number(Grade(0).speed[0]));
    SheetShown(&page);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 1/3"));
}

TEST_F(GradePage, BackAndNextStopAtTheFirstAndTheLastGradeInUse) {
    // Back has nowhere to go from index 0, but the click still refreshes the caption; no shown
    // event has been sent in this test.
    Click(G::IDC_BACK);
    EXPECT_EQ(page.gradeIndex(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 1/3"));
    // Two clicks reach the last grade in use, index 3 - 1 = 2; the other three must leave it
    // there.
    for (int i = 0; i < 5; ++i) Click(G::IDC_NEXT);
    EXPECT_EQ(page.gradeIndex(), 2);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 3/3"));
    EXPECT_EQ(Text(G::IDC_HIT_POINT), QString::number(Grade(2).hitPoint));
    EXPECT_EQ(Text(G::IDC_IMAGE_FILE), QStringLiteral("grade3.bpt"));
    Click(G::IDC_BACK);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 2/3"));
    EXPECT_EQ(Text(G::IDC_GROUND_ATTACK_POINT3), QString::number(Grade(1).groundAttackPoint[3]));
}

TEST_F(GradePage, WithoutGradesInUseNextStaysOnGradeOne) {
    // A count of 0 would put the last grade at index -1. The index has to stay at 0, while the
    // caption prints the count as it is.
    record.numberOfGrade = 0;
    Click(G::IDC_NEXT);
    EXPECT_EQ(page.gradeIndex(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 1/0"));
}

TEST_F(GradePage, TheCaptionFollowsAChangedGradeCountOnlyAtTheNextRefresh) {
    Click(G::IDC_NEXT);
    Click(G::IDC_NEXT);
    record.numberOfGrade = 2;  // as the Common page stores it
    EXPECT_EQ(Caption(), QStringLiteral("Grade 3/3"));
    // Showing the page renews the caption but does not pull the index into the new range: index 2
    // with a count of 2 reads 3/2.
    SheetShown(&page);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 3/2"));
    EXPECT_EQ(page.gradeIndex(), 2) << "the grade shown stays";
    // Next applies the limit, so here it moves backwards: from index 2 to the last grade in use,
    // index 1.
    Click(G::IDC_NEXT);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 2/2"));

    // Binding again returns to index 0 but leaves the caption alone, so the text of the previous
    // position is still there.
    page.Bind(&record);
    EXPECT_EQ(page.gradeIndex(), 0);
    EXPECT_EQ(Caption(), QStringLiteral("Grade 2/2"));
}

TEST_F(GradePage, EditsWriteTheFieldOfTheCurrentGradeAtOnce) {
    Click(G::IDC_NEXT);
    // No Enter and no change of focus follows; the value has to be in the record once the keys are
    // typed.
    TypeOver(Edit(G::IDC_HIT_POINT), QStringLiteral("450"));
    EXPECT_EQ(Grade(1).hitPoint, 450);
    TypeNumber(Edit(G::IDC_ARMOR_CLASS2), -3);
    EXPECT_EQ(Grade(1).armorClass[2], -3);
    // Unlike TypeOver, CommitText does not select anything, so without this the new text would be
    // inserted into the old title instead of replacing it.
    Edit(G::IDC_GRADE_TITLE)->selectAll();
    CommitText(Edit(G::IDC_GRADE_TITLE), QStringLiteral("정예"));
    // CP949 takes two bytes for each of these syllables. They are written as escapes because the
    // literals of the source are in another encoding.
    EXPECT_STREQ(Grade(1).gradeTitle, "\xC1\xA4\xBF\xB9") << "stored in CP949";
    TypeOver(Edit(G::IDC_IMAGE_FILE), QStringLiteral("knight.upt"));
    EXPECT_STREQ(Grade(1).imageFile, "knight.upt");
    EXPECT_EQ(Grade(0).hitPoint, 1000 + 7) << "other grades untouched";
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(GradePage, TextBoxesTakeOnlyWhatTheirFieldsHold) {
    // Five letters too many are typed and the surplus must be dropped. The limits count bytes;
    // Latin letters take one byte each in CP949, so here they equal the number of characters.
    for (const auto& [id, bytes] : {std::pair{G::IDC_IMAGE_FILE, 63}, {G::IDC_GRADE_TITLE, 31}}) {
        TypeOver(Edit(id), QString(bytes + 5, QLatin1Char('a')));
        EXPECT_EQ(Text(id), QString(bytes, QLatin1Char('a'))) << id;
    }
    EXPECT_EQ(std::strlen(Grade(0).imageFile), 63u);
    EXPECT_EQ(std::strlen(Grade(0).gradeTitle), 31u);
}

TEST_F(GradePage, AClearedBoxShowsThePromptAndKeepsTheField) {
    // An empty text makes TypeOver delete the selection with Backspace. The empty box is no
    // integer, so the read stops with one prompt and castGold keeps its filled value, 1002.
    TypeOver(Edit(G::IDC_CAST_GOLD), QString());
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("정수를 입력하십시오.")});
    EXPECT_EQ(Grade(0).castGold, 1000 + 2);
}

// The exchange order: a box that does not hold an integer stops every read at itself, so the
// box before it in the order still stores what is typed into it and the box after it does not.
TEST_F(GradePage, AnEditStoresOnlyWhenNoBoxBeforeItInTheOrderHoldsBadText) {
    // The helpers return readers that give a field as text, to be compared with what a box shows.
    // The member pointer is captured by value because the reader outlives the helper's call.
    auto number = [](std::int32_t R::*f) {
        return [f](const R& r) { return QString::number(r.*f); };
    };
    // The parameter is auto because an array's length is part of its type, and reserved, speed and
    // armorClass differ in length.
    auto element = [](auto f, int i) {
        return [f, i](const R& r) { return QString::number((r.*f)[i]); };
    };
    auto text = [](auto f) { return [f](const R& r) { return QString::fromUtf8(r.*f); }; };
    // This is the order of the exchange, not of the record: castGold is number 2 in the record but
    // row 17 here, and armorClass 0 stands far from 1 to 3. A change to the page's exchange order
    // needs the same change here. The rows for reserved and speed read element 0, where the
    // selectors start.
    const std::vector<std::pair<int, std::function<QString(const R&)>>> order = {
        {G::IDC_IMAGE_FILE, text(&R::imageFile)},
        {G::IDC_GRADE_TITLE, text(&R::gradeTitle)},
        {G::IDC_CHAR_BIG_FACE, number(&R::charBigFace)},
        {G::IDC_CHAR_SMALL_FACE, number(&R::charSmallFace)},
        {G::IDC_CAST_TIME, number(&R::castTime)},
        {G::IDC_AI_TYPE, number(&R::aiType)},
        {G::IDC_HIT_POINT, number(&R::hitPoint)},
        {G::IDC_VISIBLE_POINT, number(&R::visiblePoint)},
        {G::IDC_ARMOR_CLASS0, element(&R::armorClass, 0)},
        {G::IDC_DEFENCE_POINT, number(&R::defencePoint)},
        {G::IDC_DEFENCE_TIME, number(&R::defenceTime)},
        {G::IDC_MANA_POINT, number(&R::manaPoint)},
        {G::IDC_MANA_RECHARGE, number(&R::manaRecharge)},
        {G::IDC_RESERVED, element(&R::reserved, 0)},
        {G::IDC_SPEED, element(&R::speed, 0)},
        {G::IDC_MOVE_SPEED, number(&R::moveSpeed)},
        {G::IDC_DAMAGE_RECHARGE, number(&R::damageRecharge)},
        {G::IDC_CAST_GOLD, number(&R::castGold)},
        {G::IDC_CAST_MANA, number(&R::castMana)},
        {G::IDC_CAST_STEEL, number(&R::castSteel)},
        {G::IDC_CREATE_BASE_MANA_PERCENT, number(&R::createBaseManaPercent)},
        {G::IDC_CHECK_GROUND_ATTACK_RANGE, number(&R::checkGroundAttackRange)},
        {G::IDC_FLY_ATTACK_POINT0, element(&R::flyAttackPoint, 0)},
        {G::IDC_FLY_ATTACK_RANGE, number(&R::flyAttackRange)},
        {G::IDC_GROUND_ATTACK_RANGE, number(&R::groundAttackRange)},
        {G::IDC_GROUND_ATTACK_POINT0, element(&R::groundAttackPoint, 0)},
        {G::IDC_FIRST_FLY_ATTACK_DELAY, number(&R::firstFlyAttackDelay)},
        {G::IDC_FIRST_GROUND_ATTACK_DELAY, number(&R::firstGroundAttackDelay)},
        {G::IDC_FLY_ATTACK_DELAY, number(&R::flyAttackDelay)},
        {G::IDC_GROUND_ATTACK_DELAY, number(&R::groundAttackDelay)},
        {G::IDC_ARMOR_CLASS1, element(&R::armorClass, 1)},
        {G::IDC_ARMOR_CLASS2, element(&R::armorClass, 2)},
        {G::IDC_ARMOR_CLASS3, element(&R::armorClass, 3)},
        {G::IDC_FLY_ATTACK_POINT1, element(&R::flyAttackPoint, 1)},
        {G::IDC_FLY_ATTACK_POINT2, element(&R::flyAttackPoint, 2)},
        {G::IDC_FLY_ATTACK_POINT3, element(&R::flyAttackPoint, 3)},
        {G::IDC_GROUND_ATTACK_POINT1, element(&R::groundAttackPoint, 1)},
        {G::IDC_GROUND_ATTACK_POINT2, element(&R::groundAttackPoint, 2)},
        {G::IDC_GROUND_ATTACK_POINT3, element(&R::groundAttackPoint, 3)},
    };
    // The counter makes each typed value new (70001, 70002 and so on), so a value left from an
    // earlier round cannot pass for a stored one.
    int typed = 0;
    auto typeNew = [&](std::size_t i) {
        const QString value = QString::number(70000 + ++typed);
        TypeOver(Edit(order[i].first), value);
        return value;
    };
    // Row k gets the bad text and its two neighbours are tried. With k = 6, hitPoint holds "x":
    // what is typed into aiType (row 5) is stored, what is typed into visiblePoint (row 7) is not.
    for (std::size_t k = 2; k < order.size(); ++k) {  // the two texts cannot hold bad text
        const int bad = order[k].first;
        const QString before = Text(bad);
        TypeOver(Edit(bad), QStringLiteral("x"));
        EXPECT_EQ(order[k].second(Grade(0)), before) << bad;
        const QString stored = typeNew(k - 1);
        EXPECT_EQ(order[k - 1].second(Grade(0)), stored)
            << order[k - 1].first << " comes before " << bad;
        // The last row has no box after it to try.
        if (k + 1 < order.size()) {
            const QString kept = order[k + 1].second(Grade(0));
            typeNew(k + 1);
            EXPECT_EQ(order[k + 1].second(Grade(0)), kept)
                << order[k + 1].first << " comes after " << bad;
        }
        // Repairing the box lets the read run through again, which also stores the number still
        // waiting in box k + 1. The next round depends on this: it takes that box's text as the
        // value its field must keep.
        TypeOver(Edit(bad), before);
    }
}

TEST_F(GradePage, SelectorsChooseTheReservedAndSpeedElementsAndKeepThemAcrossGrades) {
    for (int i = 0; i < 3; ++i) SpinUp(page, G::IDC_RESERVED_SPIN);
    EXPECT_EQ(Text(G::IDC_RESERVED_POSITION), QStringLiteral("03"));
    EXPECT_EQ(Text(G::IDC_RESERVED), QString::number(Grade(0).reserved[3]));
    TypeOver(Edit(G::IDC_RESERVED), QStringLiteral("33"));
    EXPECT_EQ(Grade(0).reserved[3], 33);
    // 1000 + 33 is the filled value of reserved[0], number 33 of the record; it is unrelated to
    // the 33 typed above, which went to element 3.
    EXPECT_EQ(Grade(0).reserved[0], 1000 + 33) << "element 0 untouched";

    for (int i = 0; i < 17; ++i) SpinUp(page, G::IDC_SPEED_SPIN);
    EXPECT_EQ(Text(G::IDC_SPEED_POSITION), QStringLiteral("17"));
    TypeOver(Edit(G::IDC_SPEED), QStringLiteral("170"));
    EXPECT_EQ(Grade(0).speed[17], 170);

    // Changing the grade keeps both selected positions but reloads the boxes from the new grade,
    // so speed[17] shows its filled value and not the 170 typed for grade 0.
    Click(G::IDC_NEXT);
    EXPECT_EQ(Text(G::IDC_RESERVED_POSITION), QStringLiteral("03"));
    EXPECT_EQ(Text(G::IDC_RESERVED), QString::number(Grade(1).reserved[3]));
    EXPECT_EQ(Text(G::IDC_SPEED), QString::number(Grade(1).speed[17]));

    // The clicks overshoot on purpose: 3 + 20 must stop at 9 and 17 + 40 at 29, the last elements,
    // without wrapping round. The 12 steps down from 9 must likewise stop at 0.
    for (int i = 0; i < 20; ++i) SpinUp(page, G::IDC_RESERVED_SPIN);
    for (int i = 0; i < 40; ++i) SpinUp(page, G::IDC_SPEED_SPIN);
    EXPECT_EQ(Text(G::IDC_RESERVED_POSITION), QStringLiteral("09"));
    EXPECT_EQ(Text(G::IDC_SPEED_POSITION), QStringLiteral("29"));
    EXPECT_EQ(Text(G::IDC_SPEED), QString::number(Grade(1).speed[29]));
    for (int i = 0; i < 12; ++i) SpinDown(page, G::IDC_RESERVED_SPIN);
    EXPECT_EQ(Text(G::IDC_RESERVED_POSITION), QStringLiteral("00"));

    // Binding also resets the selectors. Reserved is already at 00, so the speed selector, still
    // at 29, is the one that proves it.
    page.Bind(&record);
    EXPECT_EQ(Text(G::IDC_SPEED_POSITION), QStringLiteral("00"));
    EXPECT_EQ(Text(G::IDC_SPEED), QString::number(Grade(0).speed[0]));
}

TEST_F(GradePage, TheImageFileButtonStoresTheChosenFilesNameWithoutItsFolder) {
    const QString filter = QStringLiteral("Building 화일 (*.bpt);;Unit 화일 (*.upt);;모든화일 (*)");
    Click(G::IDC_NEXT);
    // One answer is queued and the first click uses it up; the second click finds the queue empty,
    // which the recorder reports as a cancelled dialog.
    prompts.fileNames = {QStringLiteral("/home/designer/art/units/unit1.upt")};
    Click(G::IDC_IMAGE_FILE_BROWSE);
    EXPECT_EQ(prompts.filters, QStringList{filter});
    EXPECT_STREQ(Grade(1).imageFile, "unit1.upt");
    EXPECT_EQ(Text(G::IDC_IMAGE_FILE), QStringLiteral("unit1.upt"));

    Click(G::IDC_IMAGE_FILE_BROWSE);  // cancelled
    EXPECT_STREQ(Grade(1).imageFile, "unit1.upt");

    prompts.fileNames = {QStringLiteral("/tmp/성채.bpt")};
    Click(G::IDC_IMAGE_FILE_BROWSE);
    EXPECT_EQ(Text(G::IDC_IMAGE_FILE), QStringLiteral("성채.bpt"));
    // The two syllables take four bytes in CP949. A hex escape runs on over any hex digits after
    // it, so the dot is what ends the last one.
    EXPECT_STREQ(Grade(1).imageFile, "\xBC\xBA\xC3\xA4.bpt");
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(GradePage, AChosenFileNameTheFieldCannotHoldChangesNothing) {
    const QString fits = QString(59, QLatin1Char('n')) + QStringLiteral(".bpt");  // 63 bytes
    const QString tooLong = QString(60, QLatin1Char('n')) + QStringLiteral(".bpt");
    // This name is short enough but has a character that CP949 lacks. It is refused with the same
    // message as a name that is too long.
    const QString notCp949 = QStringLiteral("유닛\U0001F600.upt");
    for (const QString& name : {tooLong, notCp949}) {
        // Cleared so that the comparison below sees this round's message alone.
        prompts.messages.clear();
        prompts.fileNames = {QStringLiteral("/data/") + name};
        Click(G::IDC_IMAGE_FILE_BROWSE);
        EXPECT_EQ(prompts.messages,
                  QStringList{QStringLiteral("\"%1\" 화일 이름이 너무 길어요.").arg(name)});
        // The refused name is not shortened to fit: record and box both keep the old one.
        EXPECT_STREQ(Grade(0).imageFile, "grade1.bpt");
        EXPECT_EQ(Text(G::IDC_IMAGE_FILE), QStringLiteral("grade1.bpt"));
    }
    prompts.messages.clear();
    prompts.fileNames = {QStringLiteral("/data/") + fits};
    Click(G::IDC_IMAGE_FILE_BROWSE);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(QString::fromUtf8(Grade(0).imageFile), fits);
}

class GradePageWithIcons : public GradePage {
protected:
    // The base constructor has already bound the record, so the icons reach a page that shows its
    // grade. Showing the page and processing events settles its layout before a test clicks or
    // measures.
    GradePageWithIcons() {
        AddBlankIcons(icons, {{32, 32, 3}, {24, 24, 6}});
        page.SetIconGroups(icons);
        page.resize(1000, 400);
        page.show();
        QCoreApplication::processEvents();
    }
    CGradeSelFaceView& Picker() { return *page.facePicker(); }
    // Clicks icon k where the picker shows it.
    void ClickIcon(int k) {
        // The frame positions are read next, so the layout has to be current. They count from the
        // top of the scrolled content, while the mouse event needs viewport coordinates: a frame
        // at y = 200 with the bar at 150 is clicked at 200 + 3 - 150 = 53. The 3 pixels put the
        // point inside the icon.
        Picker().LayoutIcons();
        const SpriteFrame* f = SpriteFrameByIconIndex(icons.firstGroup, k);
        const QPoint at(f->x + 3, f->y + 3 - Picker().verticalScrollBar()->value());
        QTest::mouseClick(Picker().viewport(), Qt::LeftButton, {}, at);
    }

    SpriteGroupList icons;
};

TEST_F(GradePageWithIcons, PickingAnIconSetsBothFacesOfTheCurrentGrade) {
    // The same pointer, so the picker works on the caller's groups and not on a copy.
    EXPECT_EQ(Picker().groupList(), icons.firstGroup);
    Click(G::IDC_NEXT);
    ClickIcon(7);
    // Handled before the click returned.
    EXPECT_EQ(Text(G::IDC_CHAR_BIG_FACE), QStringLiteral("7"));
    EXPECT_EQ(Text(G::IDC_CHAR_SMALL_FACE), QStringLiteral("7"));
    EXPECT_EQ(Grade(1).charBigFace, 7);
    EXPECT_EQ(Grade(1).charSmallFace, 7);
    EXPECT_EQ(Grade(0).charBigFace, 1000) << "other grades untouched";

    // The two faces stay separate fields: typing changes one of them, and the next pick sets both
    // again.
    TypeOver(Edit(G::IDC_CHAR_SMALL_FACE), QStringLiteral("2"));
    EXPECT_EQ(Grade(1).charSmallFace, 2);
    EXPECT_EQ(Grade(1).charBigFace, 7);
    // Index 0 is a real icon and must not be taken for "nothing picked".
    ClickIcon(0);
    EXPECT_EQ(Grade(1).charSmallFace, 0);
    EXPECT_EQ(Grade(1).charBigFace, 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// The picker fills the right of the page (its content: never smaller than the template, which
// scrolls in a page too small for it) on every resize.
TEST_F(GradePageWithIcons, ThePickerFillsTheRightOfThePageOnEveryResize) {
    const QSize tmpl = page.templateSize();
    // The narrow case below resizes the page to 800, which tests scrolling only if the template is
    // wider than that.
    ASSERT_GT(tmpl.width(), 800);
    page.resize(tmpl.width() + 100, tmpl.height() + 50);
    // The picker starts at (500, 10), ends 10 pixels before the right edge and reaches the bottom.
    // The width is therefore (template + 100) - 510 = template - 410, and the height (template +
    // 50) - 10 = template + 40.
    EXPECT_EQ(Picker().geometry(), QRect(500, 10, tmpl.width() - 410, tmpl.height() + 40));
    EXPECT_EQ(page.childAt(600, 100), Picker().viewport()) << "on top of the page's controls";
    EXPECT_EQ(ControlId(&Picker()), CGradeSelFaceView::kControlId);
    page.resize(800, tmpl.height() + 50);
    // At 800 the content keeps the template's width, so the picker is template - 510 wide and not
    // 800 - 510 = 290.
    EXPECT_EQ(Picker().geometry(), QRect(500, 10, tmpl.width() - 510, tmpl.height() + 40))
        << "the page scrolls sideways instead";
    EXPECT_FALSE(page.Control(G::IDC_PICKER_AREA)->isVisible());
}

TEST_F(GradePageWithIcons, APickBeforeTheRecordIsBoundChangesNothing) {
    CGradePro unbound(prompts, nullptr);
    unbound.SetIconGroups(icons);
    unbound.resize(1000, 400);
    unbound.show();
    const QString before = test::Text(unbound, G::IDC_CHAR_BIG_FACE);
    // The event is sent straight to the page, without a click in the picker. sendEvent returns
    // after the handling and does not take ownership, so the event can live on the stack.
    IconPickedEvent picked(4);
    QCoreApplication::sendEvent(&unbound, &picked);
    EXPECT_EQ(test::Text(unbound, G::IDC_CHAR_BIG_FACE), before);
}

}  // namespace
}  // namespace vud::test
