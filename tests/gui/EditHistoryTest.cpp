// The edit history on the real window: undo and redo from the keyboard and the File menu, one step
// per edit, steps on other units, New taken back, the marks of changed fields, revert, and the
// title's "*".
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "app/VudToolDlg.h"
#include "core/GameNames.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteWriter.h"
#include "icons/GradeSelFaceView.h"
#include "pages/ButtonPro.h"
#include "pages/CommonPro.h"
#include "pages/GradePro.h"
#include "support/TableCounts.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

using C = CCommonPro;
using G = CGradePro;

class EditHistoryWindow : public ::testing::Test {
protected:
    EditHistoryWindow() {
        for (int i = 0; i < 3; ++i) {
            CharacterRecord r = MakeRecord(i, 1000 + i);
            r.numberOfGrade = 2;
            r.grades[0].hitPoint = 100 + i;
            r.grades[1].hitPoint = 200 + i;
            test::WriteUnit(UnitFileTable[i], r);
        }
        MenuTable menu;
        InitMenuTable(menu);
        menu.buttonCount = 4;
        WriteBytes(kMenuFileName, EncodeMenuFile(menu));
        MuaTable mua;
        InitMuaTable(mua);
        test::SetPageCounts(mua);
        WriteBytes(kMuaFileName, EncodeMuaFile(mua));
        const std::vector<SpriteGroupImages> icons = {SolidIcons(16, 16, {0x7C00, 0x03E0})};
        EXPECT_TRUE(SaveSpriteFile(kSpriteFileName, icons));

        dlg = std::make_unique<CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->WaitForIcons();
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    ~EditHistoryWindow() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    CGradePro* Grade() const { return dlg->PageOf<CGradePro>(); }
    QLineEdit* HitPoint() const { return Grade()->Control<QLineEdit>(G::IDC_HIT_POINT); }
    QLineEdit* CommonBox(int id) const { return dlg->commonPage()->Control<QLineEdit>(id); }
    QComboBox* IdList() const { return dlg->commonPage()->Control<QComboBox>(C::IDC_CHARACTER_ID); }
    CharacterRecord& Record() const { return *dlg->core().characterRecord; }
    void ShowPage(CPage* page) {
        dlg->sheets().ShowSheet(page);
        QCoreApplication::processEvents();
    }
    // Keys pressed where the focus is, as the window system delivers them.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : dlg.get(), key, modifiers);
    }
    void Undo() { Press(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Press(Qt::Key_Y, Qt::ControlModifier); }
    // Hit points typed on the Grade page, then Tab.
    void TypeHitPoint(const QString& text) {
        ShowPage(Grade());
        HitPoint()->setFocus();
        TypeOver(HitPoint(), text);
        Press(Qt::Key_Tab);
    }
    QAction* MenuItem(const QString& start) {
        for (QAction* a : dlg->ContextMenu()->actions()) {
            if (a->text().startsWith(start)) return a;
        }
        return nullptr;
    }
    // The menu a right click on the control opens.
    QMenu* RightClick(QWidget* control) {
        const QPoint at(control->width() / 2, control->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
        QApplication::sendEvent(control, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The orange strip at the control's left edge, as drawn.
    static bool MarkShown(QWidget* control) {
        return control->grab().toImage().pixelColor(1, control->height() / 2) ==
               QColor(0xE0, 0x6C, 0x00);
    }
    // The three blocks as the files would hold them.
    struct Written {
        std::vector<std::uint8_t> unit, menu, mua;
        bool operator==(const Written&) const = default;
    };
    Written WrittenNow() const {
        return {UnitFormat().Write(Record()), MenuFormat().Write(*dlg->core().menuTable),
                MuaFormat().Write(*dlg->core().muaTable)};
    }

    test::TempWorkDir dir;
    RecordingPrompts prompts;
    std::unique_ptr<CVudToolDlg> dlg;
};

// Typed, left, undone with Ctrl+Z: box and record hold the old value, the box is focused where
// the value lives; Ctrl+Y and Ctrl+Shift+Z make it again. The File menu names the step.
TEST_F(EditHistoryWindow, CtrlZUndoesATypedValueAndCtrlYRedoesIt) {
    TypeHitPoint(QStringLiteral("999"));
    EXPECT_EQ(Record().grades[0].hitPoint, 999);
    EXPECT_EQ(dlg->history().StepCount(), 1);
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("Hit Point (H_Peasant.vud grade 1)"));
    ASSERT_NE(MenuItem(QStringLiteral("&Undo")), nullptr);
    EXPECT_EQ(MenuItem(QStringLiteral("&Undo"))->text(),
              QStringLiteral("&Undo Hit Point (H_Peasant.vud grade 1)\tCtrl+Z"));
    EXPECT_FALSE(MenuItem(QStringLiteral("&Redo"))->isEnabled());

    // Back on the Common page: the undo shows the Grade page again.
    ShowPage(dlg->commonPage());
    Undo();
    EXPECT_TRUE(Grade()->isVisible());
    EXPECT_EQ(HitPoint()->text(), QStringLiteral("100"));
    EXPECT_EQ(Record().grades[0].hitPoint, 100);
    EXPECT_EQ(QApplication::focusWidget(), HitPoint());
    EXPECT_EQ(HitPoint()->selectedText(), QStringLiteral("100"));
    EXPECT_FALSE(MenuItem(QStringLiteral("&Undo"))->isEnabled());
    EXPECT_EQ(MenuItem(QStringLiteral("&Redo"))->text(),
              QStringLiteral("&Redo Hit Point (H_Peasant.vud grade 1)\tCtrl+Y"));

    Redo();
    EXPECT_EQ(HitPoint()->text(), QStringLiteral("999"));
    EXPECT_EQ(Record().grades[0].hitPoint, 999);
    Undo();
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Record().grades[0].hitPoint, 999);
    MenuItem(QStringLiteral("&Undo"))->trigger();
    EXPECT_EQ(Record().grades[0].hitPoint, 100);
}

// Keys typed into one box are one step while it keeps the focus, and Ctrl+Z in the box undoes
// through the history, not the box's own typing undo. A step on the second grade is shown there.
TEST_F(EditHistoryWindow, KeysInOneBoxAreOneStepUntilTheFocusMoves) {
    ShowPage(Grade());
    HitPoint()->setFocus();
    TypeOver(HitPoint(), QStringLiteral("12345"));
    EXPECT_EQ(dlg->history().StepCount(), 1);
    Undo();  // the focus is still in the box
    EXPECT_EQ(HitPoint()->text(), QStringLiteral("100"));
    EXPECT_EQ(Record().grades[0].hitPoint, 100);

    Click(*Grade(), G::IDC_NEXT);
    HitPoint()->setFocus();
    TypeOver(HitPoint(), QStringLiteral("7"));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Backtab);
    Press(Qt::Key_End);
    QTest::keyClicks(HitPoint(), QStringLiteral("8"));
    EXPECT_EQ(Record().grades[1].hitPoint, 78);
    EXPECT_EQ(dlg->history().StepCount(), 2);
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("Hit Point (H_Peasant.vud grade 2)"));

    Click(*Grade(), G::IDC_BACK);
    Undo();
    EXPECT_EQ(Caption(*Grade(), G::IDC_GRADE_GROUP), QStringLiteral("Grade 2/2"));
    EXPECT_EQ(HitPoint()->text(), QStringLiteral("7"));
    Undo();
    EXPECT_EQ(Record().grades[1].hitPoint, 200);
}

// A list choice, a count applied, Add Button and an icon pick are one step each; undone, the
// data is as before it.
TEST_F(EditHistoryWindow, EveryKindOfEditIsOneStep) {
    const struct {
        const char* name;
        std::function<void()> edit;
    } kEdits[] = {
        {"list choice", [&] { Choose(dlg->commonPage()->Control<QComboBox>(C::IDC_NATION), 3); }},
        {"count",
         [&] {
             ShowPage(dlg->commonPage());
             CommonBox(C::IDC_NUMBER_OF_GRADE)->setFocus();
             TypeCount(CommonBox(C::IDC_NUMBER_OF_GRADE), QStringLiteral("5"));
         }},
        {"add button",
         [&] {
             auto* buttons = dlg->PageOf<CButtonPro>();
             ShowPage(buttons);
             Click(*buttons, CButtonPro::IDC_ADD_BUTTON);
         }},
        {"icon pick",
         [&] {
             ShowPage(Grade());
             CGradeSelFaceView& picker = *Grade()->facePicker();
             picker.LayoutIcons();
             const SpriteFrame* second = SpriteFrameByIconIndex(picker.groupList(), 1);
             const QPoint at(second->x + 2, second->y + 2);
             QTest::mouseMove(picker.viewport(), at);
             QTest::mouseClick(picker.viewport(), Qt::LeftButton, {}, at);
         }},
    };
    for (const auto& e : kEdits) {
        SCOPED_TRACE(e.name);
        const Written before = WrittenNow();
        const int steps = dlg->history().StepCount();
        e.edit();
        EXPECT_EQ(dlg->history().StepCount(), steps + 1);
        EXPECT_NE(WrittenNow(), before);
        dlg->OnCommand(CVudToolDlg::ID_EDIT_UNDO);
        EXPECT_EQ(WrittenNow(), before);
        dlg->OnCommand(CVudToolDlg::ID_EDIT_REDO);
    }
    EXPECT_EQ(dlg->core().menuTable->buttonCount, 5);
    EXPECT_EQ(Record().numberOfGrade, 5);
    EXPECT_EQ(Record().grades[0].charBigFace, 1);
}

// New is one step: undone, every table and the unit are back byte for byte.
TEST_F(EditHistoryWindow, NewIsUndoneByteForByte) {
    auto* buttons = dlg->PageOf<CButtonPro>();
    ShowPage(buttons);
    TypeNumber(buttons->Control<QLineEdit>(CButtonPro::IDC_GOLD), 75);
    const Written before = WrittenNow();

    prompts.answers = {true};
    dlg->OnCommand(CVudToolDlg::ID_FILE_NEW);
    const Written reset = WrittenNow();
    EXPECT_NE(reset.unit, before.unit);
    EXPECT_NE(reset.menu, before.menu);
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("New"));

    Undo();
    EXPECT_EQ(WrittenNow(), before);
    EXPECT_EQ(buttons->Control<QLineEdit>(CButtonPro::IDC_GOLD)->text(), QStringLiteral("75"));
    EXPECT_EQ(CommonBox(C::IDC_POWER_GAGE)->text(), QStringLiteral("1000"));
    Redo();
    EXPECT_EQ(WrittenNow(), reset);
}

// A step made on the Peasant, undone while the Footman is current, switches back to the Peasant
// first (the Footman saved as a switch saves it); the Peasant is then saved without the step.
TEST_F(EditHistoryWindow, UndoingAStepOnAnotherUnitSwitchesToItFirst) {
    TypeHitPoint(QStringLiteral("999"));
    ShowPage(dlg->commonPage());
    QTest::keyClick(IdList(), Qt::Key_Down);
    ASSERT_EQ(dlg->core().currentUnit, 1);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).grades[0].hitPoint, 999);

    Undo();
    EXPECT_EQ(dlg->core().currentUnit, 0);
    EXPECT_EQ(IdList()->currentIndex(), 0);
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud"), /*unsaved=*/true));
    EXPECT_TRUE(Grade()->isVisible());
    EXPECT_EQ(HitPoint()->text(), QStringLiteral("100"));

    ShowPage(dlg->commonPage());
    QTest::keyClick(IdList(), Qt::Key_Down);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).grades[0].hitPoint, 100);
    Redo();  // back to the Peasant again, with the step
    EXPECT_EQ(dlg->core().currentUnit, 0);
    EXPECT_EQ(Record().grades[0].hitPoint, 999);
    dlg->close();
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).grades[0].hitPoint, 999);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'|').toStdString();
}

// A step is taken back only onto the data it was made on. With the unit's file gone, the undo
// says so and changes nothing (no other unit's data is copied into it and written under its
// name); the step stays, and applies once the file is back.
TEST_F(EditHistoryWindow, AnUndoOntoAUnitWhoseFileIsGoneChangesNothing) {
    ShowPage(dlg->commonPage());
    QLineEdit* power = CommonBox(C::IDC_POWER_GAGE);
    power->setFocus();
    TypeOver(power, QStringLiteral("77"));
    Press(Qt::Key_Tab);
    QTest::keyClick(IdList(), Qt::Key_Down);
    ASSERT_EQ(dlg->core().currentUnit, 1);
    const std::vector<std::uint8_t> saved = ReadBytes(UnitFileTable[0]);
    ASSERT_EQ(test::ReadUnit(UnitFileTable[0]).powerGage, 77);
    std::filesystem::remove(UnitFileTable[0]);
    const Written before = WrittenNow();

    Undo();
    EXPECT_EQ(dlg->core().currentUnit, 1);
    EXPECT_EQ(WrittenNow(), before);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.front().contains(QStringLiteral("H_Peasant.vud")))
        << prompts.messages.front().toStdString();
    EXPECT_TRUE(dlg->history().CanUndo());

    // The same file with other data in the changed field: not what the step was made on.
    CharacterRecord other = test::ReadUnit(UnitFileTable[1]);
    other.characterId = 0;
    other.powerGage = 5;
    test::WriteUnit(UnitFileTable[0], other);
    Undo();
    EXPECT_EQ(dlg->core().currentUnit, 1);
    EXPECT_EQ(prompts.messages.size(), 2);

    WriteBytes(UnitFileTable[0], saved);
    Undo();
    EXPECT_EQ(dlg->core().currentUnit, 0);
    EXPECT_EQ(Record().powerGage, test::MakeRecord(0, 1000).powerGage);
    EXPECT_EQ(prompts.messages.size(), 2);
    dlg->close();
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).powerGage, test::MakeRecord(0, 1000).powerGage);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).characterId, 0);
}

// A changed field is marked (strip, bold label, the base in the tooltip), its tab too; the marks
// follow undo and redo and go when the value is typed back. The title's "*" says whether data is
// not yet written.
TEST_F(EditHistoryWindow, ChangedFieldsAreMarkedAgainstTheirBase) {
    QLabel* label = nullptr;
    for (QLabel* l : Grade()->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("Hit Point:")) label = l;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(MarkShown(HitPoint()));
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));

    TypeHitPoint(QStringLiteral("999"));
    EXPECT_TRUE(MarkShown(HitPoint()));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(HitPoint()->toolTip(), QStringLiteral("Base value: 100"));
    EXPECT_EQ(dlg->sheets().GetSheetName(Grade()), QStringLiteral("Grade \u2022"));
    EXPECT_EQ(dlg->sheets().GetSheetName(dlg->commonPage()), QStringLiteral("Common"));
    EXPECT_FALSE(MarkShown(Grade()->Control<QLineEdit>(G::IDC_VISIBLE_POINT)));
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud"), /*unsaved=*/true));

    // Saved: written, still changed from the base.
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));
    EXPECT_TRUE(MarkShown(HitPoint()));

    // The second grade shows no changed field.
    Click(*Grade(), G::IDC_NEXT);
    EXPECT_FALSE(MarkShown(HitPoint()));
    EXPECT_FALSE(label->font().bold());
    EXPECT_FALSE(dlg->sheets().SheetMarked(Grade()));
    Click(*Grade(), G::IDC_BACK);

    Undo();
    EXPECT_FALSE(MarkShown(HitPoint()));
    EXPECT_EQ(HitPoint()->toolTip(), QString());
    EXPECT_FALSE(dlg->sheets().SheetMarked(Grade()));
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud"), /*unsaved=*/true));
    Redo();
    EXPECT_TRUE(MarkShown(HitPoint()));

    TypeHitPoint(QStringLiteral("100"));
    EXPECT_FALSE(MarkShown(HitPoint()));
    EXPECT_FALSE(label->font().bold());
    EXPECT_FALSE(dlg->sheets().SheetMarked(Grade()));
}

// A right click on a changed box offers its base value, as one step; Revert Unit puts every
// field of the unit back at once, and is offered only while the unit differs from its base.
TEST_F(EditHistoryWindow, RevertAFieldOrTheWholeUnit) {
    // Unchanged: the box's own menu, without a revert.
    if (QMenu* own = RightClick(HitPoint())) {
        EXPECT_FALSE(own->actions().first()->text().startsWith(QStringLiteral("Revert")));
        own->close();
    }
    TypeHitPoint(QStringLiteral("999"));
    QMenu* menu = RightClick(HitPoint());
    ASSERT_NE(menu, nullptr);
    QAction* revert = menu->actions().first();
    EXPECT_EQ(revert->text(), QStringLiteral("Revert to \"100\""));
    for (QAction* a : menu->actions()) {
        EXPECT_NE(a->objectName(), QStringLiteral("edit-undo")) << "the box's own undo";
    }
    revert->trigger();
    menu->close();
    EXPECT_EQ(HitPoint()->text(), QStringLiteral("100"));
    EXPECT_EQ(Record().grades[0].hitPoint, 100);
    EXPECT_FALSE(MarkShown(HitPoint()));
    EXPECT_EQ(dlg->history().UndoName(),
              QStringLiteral("Revert Hit Point (H_Peasant.vud grade 1)"));
    Undo();
    EXPECT_EQ(Record().grades[0].hitPoint, 999);

    dlg->ContextMenu()->popup(QPoint());  // the menu's items follow the data as it opens
    EXPECT_TRUE(MenuItem(QStringLiteral("Re&vert Unit"))->isEnabled());
    dlg->ContextMenu()->close();
    ShowPage(dlg->commonPage());
    TypeNumber(CommonBox(C::IDC_POWER_GAGE), 5);
    const int steps = dlg->history().StepCount();
    MenuItem(QStringLiteral("Re&vert Unit"))->trigger();
    EXPECT_EQ(Record().grades[0].hitPoint, 100);
    EXPECT_EQ(Record().powerGage, 1000);
    EXPECT_EQ(CommonBox(C::IDC_POWER_GAGE)->text(), QStringLiteral("1000"));
    EXPECT_EQ(dlg->history().StepCount(), steps + 1);
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("Revert Unit (H_Peasant.vud)"));
    EXPECT_FALSE(MenuItem(QStringLiteral("Re&vert Unit"))->isEnabled());
    Undo();
    EXPECT_EQ(Record().grades[0].hitPoint, 999);
    EXPECT_EQ(Record().powerGage, 5);
}

}  // namespace
}  // namespace vud::test
