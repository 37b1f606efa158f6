// The main window on real data files in a temporary working folder: start-up, the road of one
// edit through the Common page, the File context menu and its shortcuts, Enter and Escape, and
// saving everything exactly once when the window closes.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWheelEvent>
#include <memory>

#include "GuiTestSupport.h"
#include "app/AboutDlg.h"
#include "app/VudToolDlg.h"
#include "core/GameNames.h"
#include "pages/LevelPro.h"
#include "sheets/SheetEvents.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

const QStringList kMenuTexts = {
    QStringLiteral("&New\tCtrl+N"),
    QStringLiteral("&Open\tCtrl+O"),
    QStringLiteral("Save\tCtrl+S"),
    QStringLiteral("Save &As..."),
    QString(),
    QStringLiteral("&Exit"),
    QString(),
    QStringLiteral("VudTool 정보(&A)..."),
};

class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        test::WriteUnit(UnitFileTable[0], test::MakeRecord(0, 1111));
        test::WriteUnit(UnitFileTable[1], test::MakeRecord(1, 2222));
        dlg = std::make_unique<CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->show();
        startMessages = prompts.messages;
        prompts.messages.clear();
    }
    ~MainWindow() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    QLineEdit* CommonEdit(int id) { return dlg->commonPage()->Control<QLineEdit>(id); }
    QComboBox* IdList() {
        return dlg->commonPage()->Control<QComboBox>(CCommonPro::IDC_CHARACTER_ID);
    }
    void Activate() {
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    QMenu* OpenContextMenu(QWidget* over, QContextMenuEvent::Reason reason) {
        const QPoint pos(3, 3);
        QContextMenuEvent event(reason, pos, over->mapToGlobal(pos));
        QApplication::sendEvent(over, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QAction* MenuItem(const QString& text) {
        for (QAction* a : dlg->ContextMenu()->actions()) {
            if (a->text() == text) return a;
        }
        return nullptr;
    }

    test::TempWorkDir dir;
    RecordingPrompts prompts;
    QStringList startMessages;
    std::unique_ptr<CVudToolDlg> dlg;
};

TEST_F(MainWindow, StartsOnUnitZeroWithTheCommonPageShown) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VudTool - \"H_Peasant.vud\""));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("1111"));
    EXPECT_FALSE(dlg->windowIcon().isNull()) << "the icon resource is linked in";
    const QStringList captions = {QStringLiteral("Common"),      QStringLiteral("Grade"),
                                  QStringLiteral("Level"),       QStringLiteral("Magic"),
                                  QStringLiteral("Upgrade"),     QStringLiteral("Ability"),
                                  QStringLiteral("Object Type"), QStringLiteral("Button")};
    QStringList tabs;
    for (QWidget* s = dlg->sheets().GetFirstSheet(); s; s = dlg->sheets().GetNextSheet()) {
        tabs << dlg->sheets().GetSheetName(s);
        EXPECT_EQ(s->isVisible(), s == dlg->commonPage()) << s->windowTitle().toStdString();
    }
    EXPECT_EQ(tabs, captions);
    // The icon file is missing from the folder: reported once, the editor runs on.
    EXPECT_EQ(startMessages.size(), 1);
}

TEST_F(MainWindow, ChoosingAUnitSavesThePreviousOneAndLoadsTheChosenOne) {
    QTest::keyClick(IdList(), Qt::Key_Down);
    EXPECT_EQ(dlg->windowTitle(),
              QStringLiteral("VudTool - \"%1\"").arg(QString::fromUtf8(UnitFileTable[1])));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("2222"));

    TypeOver(CommonEdit(CCommonPro::IDC_POWER_GAGE), QStringLiteral("3333"));
    EXPECT_EQ(dlg->core().characterRecord->powerGage, 3333) << "written into the record at once";

    QTest::keyClick(IdList(), Qt::Key_Home);  // "ID_HUMAN_PEASANT"
    ASSERT_EQ(IdList()->currentText(), QStringLiteral("ID_HUMAN_PEASANT"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VudTool - \"H_Peasant.vud\""));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("1111"));
    const CharacterRecord saved = test::ReadUnit(UnitFileTable[1]);
    EXPECT_EQ(saved.powerGage, 3333);
    EXPECT_EQ(saved.characterId, 1) << "saved under its own ID";
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, TheWheelOverAnEditBoxSwitchesUnitsAndStopsAtTheEnds) {
    fs::remove(UnitFileTable[0]);
    QLineEdit* box = CommonEdit(CCommonPro::IDC_LOAD);
    test::Wheel(box, 120);  // away from the user on the first ID: no switch, nothing saved
    EXPECT_EQ(IdList()->currentIndex(), 0);
    EXPECT_FALSE(fs::exists(UnitFileTable[0]));

    test::Wheel(box, -120);  // toward the user: the current unit is saved, the next one loaded
    EXPECT_EQ(IdList()->currentIndex(), 1);
    EXPECT_TRUE(fs::exists(UnitFileTable[0]));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("2222"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, AUnitWithoutAFileKeepsThePreviousValuesUnderTheNewId) {
    QTest::keyClick(IdList(), Qt::Key_End);  // ID 111 has no file name
    EXPECT_EQ(IdList()->currentIndex(), 111);
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("1111"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VudTool - \"\""));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].endsWith(QStringLiteral("화일이 없어용.")));
}

TEST_F(MainWindow, EnterAndEscapeChangeNothingOnAnyPage) {
    Activate();
    for (int i = 0; i < 8; ++i) {
        QWidget* page = dlg->page(i);
        for (int j = 0; j < 8; ++j) dlg->page(j)->setVisible(j == i);
        QLineEdit* edit = page->findChild<QLineEdit*>();
        QWidget* target = edit ? static_cast<QWidget*>(edit) : page;
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            EXPECT_TRUE(dlg->isVisible()) << i << ' ' << key;
            EXPECT_TRUE(page->isVisible()) << i << ' ' << key;
        }
    }
    EXPECT_EQ(dlg->levelPage()->currentLevel(), 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, ClosingSavesTheThreeFilesOnceAndEnds) {
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("77"));
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(fs::exists("QovButton.wbx"));
    EXPECT_TRUE(fs::exists("QovMUA.jtp"));
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 77);
    {
        CVudToolDlg restarted(prompts);  // a new start in the same folder finds the edit
        restarted.OnInitDialog();
        EXPECT_EQ(restarted.commonPage()->Control<QLineEdit>(CCommonPro::IDC_LOAD)->text(),
                  QStringLiteral("77"));
    }

    for (const char* name : {"QovButton.wbx", "QovMUA.jtp"}) fs::remove(name);
    dlg->close();
    dlg->ContextMenu()->actions()[5]->trigger();  // Exit
    EXPECT_FALSE(fs::exists("QovButton.wbx")) << "saved a second time";
}

TEST_F(MainWindow, ExitSavesEveryFileExactlyOnceEvenWhenEveryWriteFails) {
    // With the folder gone every write fails, and each failure is reported: three messages for
    // one SaveAll.
    fs::remove_all(dir.path());
    MenuItem(QStringLiteral("&Exit"))->trigger();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(prompts.messages.size(), 3);
    dlg->close();
    EXPECT_EQ(prompts.messages.size(), 3);
}

TEST_F(MainWindow, RightClickAnywhereOpensTheFileMenuAndTheMenuKeyToo) {
    QLabel* label = dlg->commonPage()->findChild<QLabel*>();
    QMenu* menu = OpenContextMenu(label, QContextMenuEvent::Mouse);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QString() : a->text());
    EXPECT_EQ(texts, kMenuTexts);
    menu->close();

    ASSERT_NE(OpenContextMenu(dlg->commonPage(), QContextMenuEvent::Keyboard), nullptr);
    QApplication::activePopupWidget()->close();
    ASSERT_NE(OpenContextMenu(dlg.get(), QContextMenuEvent::Mouse), nullptr);
}

TEST_F(MainWindow, OpenDoesNothingAndAboutOpensTheAboutBox) {
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("5"));
    MenuItem(QStringLiteral("&Open\tCtrl+O"))->trigger();
    EXPECT_EQ(dlg->core().characterRecord->load, 5);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.filters.isEmpty());

    MenuItem(QStringLiteral("VudTool 정보(&A)..."))->trigger();
    auto* about = dlg->findChild<CAboutDlg*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("VudTool 정보"));
    QStringList lines;
    for (QLabel* l : about->findChildren<QLabel*>()) lines << l->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("VudTool 버전 1.0")));
    QPushButton* ok = about->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("확인"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainWindow, CtrlSSavesTheUnitWhileCtrlOAndCtrlNDoNothing) {
    Activate();
    QLineEdit* load = CommonEdit(CCommonPro::IDC_LOAD);
    load->setFocus();
    TypeOver(load, QStringLiteral("42"));
    QTest::keyClick(load, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(load, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dlg->core().characterRecord->load, 42) << "Ctrl+N does not reset the data";
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 1);

    QTest::keyClick(load, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 42);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.filters.isEmpty()) << "the unit has a file name: Save does not ask";
}

TEST_F(MainWindow, SaveAsAsksWithTheUnitFileFilterAndWrites) {
    prompts.fileNames.push_back(QString::fromStdString((dir.path() / "copy.vud").string()));
    MenuItem(QStringLiteral("Save &As..."))->trigger();
    EXPECT_EQ(prompts.filters, QStringList{QStringLiteral("VUD 화일 (*.Vud);;모든화일(*.*) (*)")});
    EXPECT_EQ(test::ReadUnit(dir.path() / "copy.Vud").powerGage, 1111);
}

TEST_F(MainWindow, NewResetsThePages) {
    TypeOver(CommonEdit(CCommonPro::IDC_POWER_GAGE), QStringLiteral("9"));
    MenuItem(QStringLiteral("&New\tCtrl+N"))->trigger();
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VudTool - \"H_Peasant.vud\""));
}

TEST_F(MainWindow, TheSheetShownNoticeIsRelayedToTheLevelPage) {
    TypeOver(CommonEdit(CCommonPro::IDC_NUMBER_OF_LEVEL), QStringLiteral("3"));
    auto* caption = dlg->levelPage()->Control<QGroupBox>(CLevelPro::IDC_LEVEL_GROUP);
    EXPECT_EQ(caption->title(), QStringLiteral("Level 1/1"));
    QCoreApplication::postEvent(dlg.get(), new QEvent(kSheetShownEvent));
    QCoreApplication::processEvents();
    EXPECT_EQ(caption->title(), QStringLiteral("Level 1/3"));
}

}  // namespace
}  // namespace vud::test
