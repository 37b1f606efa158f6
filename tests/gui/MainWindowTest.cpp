// The main window on real data files in a temporary working folder: start-up, the road of one
// edit through the Common page, the File context menu and its shortcuts, Enter and Escape, and
// saving everything exactly once when the window closes.
#include <sys/stat.h>
#include <QAbstractItemView>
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
#include <QScreen>
#include <QWheelEvent>

#include <fstream>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "Version.h"
#include "app/AboutDlg.h"
#include "app/VudToolDlg.h"
#include "core/GameNames.h"
#include "data/FileFormat.h"
#include "data/MenuFile.h"
#include "data/MenuTable.h"
#include "data/MuaFile.h"
#include "data/SpriteWriter.h"
#include "icons/GradeSelFaceView.h"
#include "pages/AbilityPro.h"
#include "pages/ButtonPro.h"
#include "pages/GradePro.h"
#include "pages/LevelPro.h"
#include "pages/MagicPro.h"
#include "pages/ObjectTypeData.h"
#include "pages/PageTemplate.h"
#include "pages/UpgradePro.h"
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
    QStringLiteral("&Undo\tCtrl+Z"),
    QStringLiteral("&Redo\tCtrl+Y"),
    QStringLiteral("Re&vert Unit"),
    QString(),
    QStringLiteral("Quick &Find…\tCtrl+F"),
    QStringLiteral("Data &Tables…\tCtrl+T"),
    QStringLiteral("&Problems…\tF8"),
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
        dlg->WaitForIcons();
        dlg->show();
        startMessages = prompts.messages;
        prompts.messages.clear();
        prompts.details.clear();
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
    // A click on the tab of page index, as the user makes it.
    void ClickTab(int index) {
        CSheetsWnd& strip = dlg->sheets();
        const CSheetsWnd::TabGeometry tab = strip.Tabs()[static_cast<std::size_t>(index)];
        const QPoint at(strip.TabArea().x() + tab.x0 + tab.labelWidth / 2,
                        strip.StripWindow()->height() / 2);
        QTest::mouseClick(strip.StripWindow(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    QWidget* Focus() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : dlg.get();
    }
    // The window started again on the folder with an icon file of five icons: three 32 x 32
    // (red, green, blue), then two 20 x 20 (white, grey).
    void RestartWithIcons() {
        dlg.reset();
        const std::vector<SpriteGroupImages> groups = {SolidIcons(32, 32, {0x7C00, 0x03E0, 0x001F}),
                                                       SolidIcons(20, 20, {0x7FFF, 0x4210})};
        ASSERT_TRUE(SaveSpriteFile(kSpriteFileName, groups));
        Restart();
    }
    // The window closed without saving and started again on the folder as it is now.
    void Restart() {
        dlg.reset();
        dlg = std::make_unique<CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->WaitForIcons();
        dlg->show();
    }
    // A change to each table, as the Button and Magic pages would make it: only changed files are
    // written.
    void ChangeTables() {
        dlg->core().menuTable->buttons[0].gold += 1;
        dlg->core().muaTable->magicEntries[0].mana += 1;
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

// The icon file as a pipe: reading it waits until the test writes the file's bytes into it.
class SlowIconFile {
public:
    SlowIconFile() { EXPECT_EQ(::mkfifo(kSpriteFileName, 0600), 0); }
    ~SlowIconFile() { Write(); }
    // Writes three icons of 32 x 32 into the pipe (once).
    void Write() {
        if (written_) return;
        written_ = true;
        const fs::path file = "icons-to-write.bin";
        const std::vector<SpriteGroupImages> groups = {
            SolidIcons(32, 32, {0x7C00, 0x03E0, 0x001F})};
        ASSERT_TRUE(SaveSpriteFile(file, groups));
        const std::vector<std::uint8_t> bytes = test::ReadBytes(file);
        std::ofstream(kSpriteFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

private:
    bool written_ = false;
};

TEST_F(MainWindow, TheIconsArriveInTheEventLoopAfterTheWindowIsUp) {
    dlg.reset();
    SlowIconFile icons;
    dlg = std::make_unique<CVudToolDlg>(prompts);
    dlg->OnInitDialog();
    dlg->show();
    QCoreApplication::processEvents();
    CGradeSelFaceView& picker = *dlg->PageOf<CGradePro>()->facePicker();
    EXPECT_FALSE(dlg->IconsLoaded());
    EXPECT_EQ(picker.groupList(), nullptr);
    icons.Write();
    EXPECT_TRUE(QTest::qWaitFor([this] { return dlg->IconsLoaded(); }));
    EXPECT_EQ(picker.groupList(), dlg->core().spriteGroups.firstGroup);
    ASSERT_NE(picker.groupList(), nullptr);
    EXPECT_EQ(picker.groupList()->frameCount, 3);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, ClosingBeforeTheIconsArriveSavesAsAlways) {
    dlg.reset();
    SlowIconFile icons;
    dlg = std::make_unique<CVudToolDlg>(prompts);
    dlg->OnInitDialog();
    dlg->show();
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("55"));
    ASSERT_FALSE(dlg->IconsLoaded());
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 55);
    // The window ends once the icon file has been read.
    icons.Write();
    dlg.reset();
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// A message box at start-up runs the event loop: icons read meanwhile wait for start-up's end.
TEST_F(MainWindow, IconsReadWhileAStartUpMessageIsOpenArriveWhenStartUpEnds) {
    dlg.reset();
    auto menu = std::make_unique<MenuTable>();
    InitMenuTable(*menu);
    std::vector<std::uint8_t> bytes = MenuFormat().Write(*menu);
    bytes.resize(bytes.size() + 16);  // bytes after the data: start-up says so
    test::WriteBytes(kMenuFileName, bytes);
    SlowIconFile icons;
    struct WaitingPrompts : RecordingPrompts {
        std::function<void()> during;
        void Message(QWidget* parent, const QString& text, const QString& detail) override {
            RecordingPrompts::Message(parent, text, detail);
            if (auto step = std::move(during)) step();
        }
    } waiting;
    CVudToolDlg* window = nullptr;
    waiting.during = [&] {
        icons.Write();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->IconsRead(); }));
        QCoreApplication::processEvents();
    };
    auto started = std::make_unique<CVudToolDlg>(waiting);
    window = started.get();
    started->OnInitDialog();
    EXPECT_EQ(waiting.messages.size(), 1);
    EXPECT_TRUE(started->IconsLoaded());
    EXPECT_TRUE(started->core().IconFileRead()) << "the icon rules see the icons";
    EXPECT_EQ(started->PageOf<CGradePro>()->facePicker()->groupList(),
              started->core().spriteGroups.firstGroup);
}

TEST_F(MainWindow, PagesAreMadeWhenFirstShownInTheirTabsPlace) {
    // Only the Common page is made at start-up; the tables' counts are set as binding the pages
    // sets them, and nothing is left to save.
    for (int i = 1; i < CVudToolDlg::PageCount(); ++i) EXPECT_FALSE(dlg->PageMade(i)) << i;
    const MuaTable& mua = *dlg->core().muaTable;
    EXPECT_EQ(mua.magicCount, kMagicNameCount);
    EXPECT_EQ(mua.upgradeCount, kUpgradeNameCount);
    EXPECT_EQ(mua.abilityCount, kAbilityNameCount);
    EXPECT_EQ(mua.objectTypeCount, kCharacterIdCount);
    EXPECT_FALSE(dlg->core().HoldsUnsavedData());
    QStringList names;
    for (QWidget* s = dlg->sheets().GetFirstSheet(); s; s = dlg->sheets().GetNextSheet())
        names << dlg->sheets().GetSheetName(s);

    // A click on each tab makes the page in the tab's place, bound, at its template's size.
    for (int i = 1; i < CVudToolDlg::PageCount(); ++i) {
        SCOPED_TRACE(i);
        ClickTab(i);
        ASSERT_TRUE(dlg->PageMade(i));
        CPage* page = dlg->page(i);
        EXPECT_TRUE(page->isVisible());
        EXPECT_TRUE(page->IsBound());
        EXPECT_EQ(dlg->sheets().Tabs()[static_cast<std::size_t>(i)].sheet, page);
        EXPECT_EQ(page->geometry(), dlg->commonPage()->geometry());
    }
    QStringList after;
    for (QWidget* s = dlg->sheets().GetFirstSheet(); s; s = dlg->sheets().GetNextSheet())
        after << dlg->sheets().GetSheetName(s);
    EXPECT_EQ(after, names);
    EXPECT_EQ(dlg->PageOf<CMagicPro>()->Control<QComboBox>(CMagicPro::IDC_MAGIC_ID)->count(),
              kMagicNameCount);
    EXPECT_EQ(dlg->PageOf<CObjectTypeData>()
                  ->Control<QComboBox>(CObjectTypeData::IDC_SELECT_OBJECT)
                  ->count(),
              kCharacterIdCount);
    EXPECT_EQ(mua.magicCount, kMagicNameCount);
    EXPECT_FALSE(dlg->core().HoldsUnsavedData());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, ATemplatesSizeIsKnownBeforeItsPageIsMade) {
    // The first window size is worked out from the templates before the pages are made.
    const PageTemplate* templates[] = {&CCommonPro::Template(),         &CGradePro::Template(),
                                       &CLevelPro::Template(),          &CMagicPro::Layout().tmpl,
                                       &CUpgradePro::Layout().tmpl,     &CAbilityPro::Layout().tmpl,
                                       &CObjectTypeData::Layout().tmpl, &CButtonPro::Template()};
    for (int i = 0; i < CVudToolDlg::PageCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TemplatePixelSize(*templates[i]), dlg->page(i)->templateSize());
        EXPECT_EQ(dlg->page(i)->windowTitle(), QString::fromUtf8(templates[i]->caption));
    }
}

TEST_F(MainWindow, StartsOnUnitZeroWithTheCommonPageShown) {
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));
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
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QString::fromUtf8(UnitFileTable[1])));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("2222"));

    TypeOver(CommonEdit(CCommonPro::IDC_POWER_GAGE), QStringLiteral("3333"));
    EXPECT_EQ(dlg->core().characterRecord->powerGage, 3333) << "written into the record at once";

    QTest::keyClick(IdList(), Qt::Key_Home);  // "ID_HUMAN_PEASANT"
    ASSERT_EQ(IdList()->currentText(), QStringLiteral("ID_HUMAN_PEASANT"));
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("1111"));
    const CharacterRecord saved = test::ReadUnit(UnitFileTable[1]);
    EXPECT_EQ(saved.powerGage, 3333);
    EXPECT_EQ(saved.characterId, 1) << "saved under its own ID";
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, TheWheelOverAnEditBoxSwitchesUnitsAndStopsAtTheEnds) {
    QLineEdit* box = CommonEdit(CCommonPro::IDC_LOAD);
    TypeOver(box, QStringLiteral("6"));
    test::Wheel(box, 120);  // away from the user on the first ID: no switch, nothing saved
    EXPECT_EQ(IdList()->currentIndex(), 0);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 1);

    test::Wheel(box, -120);  // toward the user: the current unit is saved, the next one loaded
    EXPECT_EQ(IdList()->currentIndex(), 1);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 6);
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("2222"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// One notch is one unit, whatever the wheel sends: the small steps of touchpads and smooth wheels
// add up to a notch first; turning the other way starts again from nothing.
TEST_F(MainWindow, SmallWheelStepsAddUpToOneUnitPerNotch) {
    for (int i = 2; i < 6; ++i) test::WriteUnit(UnitFileTable[i], test::MakeRecord(i, 1000 * i));
    QLabel* label = dlg->commonPage()->findChild<QLabel*>();
    const struct {
        int delta;
        int index;  // selected after the event
    } steps[] = {
        {-30, 0},  {-30, 0}, {-30, 0}, {-30, 1},  // four quarter notches: one unit
        {-90, 1},  {60, 1},  {60, 0},             // the other way drops what was left over
        {-240, 2},                                // two notches at once: two units
        {-119, 2}, {-1, 3},
    };
    for (const auto& step : steps) {
        test::Wheel(label, step.delta);
        EXPECT_EQ(IdList()->currentIndex(), step.index) << step.delta;
    }
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("3000"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// A list with the focus steps through its own entries, one per notch; a list without the focus
// leaves the wheel to the page, which steps through the units.
TEST_F(MainWindow, AFocusedListTakesTheWheelItselfOnePerNotch) {
    Activate();
    auto* style = dlg->commonPage()->Control<QComboBox>(CCommonPro::IDC_OBJECT_STYLE_LAYER);
    test::Wheel(style, -120);
    EXPECT_EQ(IdList()->currentIndex(), 1);
    EXPECT_EQ(style->currentIndex(), dlg->core().characterRecord->objectStyleLayer);

    style->setFocus();
    const int layer = style->currentIndex();
    test::Wheel(style, -60);
    EXPECT_EQ(style->currentIndex(), layer);
    test::Wheel(style, -60);
    EXPECT_EQ(style->currentIndex(), layer + 1);
    EXPECT_EQ(dlg->core().characterRecord->objectStyleLayer, layer + 1);
    EXPECT_EQ(IdList()->currentIndex(), 1);

    IdList()->setFocus();
    test::Wheel(IdList(), 120);
    EXPECT_EQ(IdList()->currentIndex(), 0);
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("1111"));
}

TEST_F(MainWindow, AUnitWithoutAFileKeepsThePreviousValuesUnderTheNewId) {
    QTest::keyClick(IdList(), Qt::Key_End);  // ID 111 has no file name
    EXPECT_EQ(IdList()->currentIndex(), 111);
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("1111"));
    // The unit is not in a file yet.
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QString(), /*unsaved=*/true));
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

// No push button of a page is a default button: Enter in a box or on the spin arrows changes
// nothing, also at level 2, where "< Back" would go to level 1. A push button with the focus is
// pressed by Enter or the space bar.
TEST_F(MainWindow, EnterAtLevelTwoStaysOnLevelTwo) {
    Activate();
    TypeCount(CommonEdit(CCommonPro::IDC_NUMBER_OF_LEVEL), QStringLiteral("3"));
    ClickTab(2);
    CLevelPro* level = dlg->levelPage();
    ASSERT_TRUE(level->isVisible());
    QTest::mouseClick(level->Control<QPushButton>(CLevelPro::IDC_NEXT), Qt::LeftButton);
    ASSERT_EQ(level->currentLevel(), 1);

    QLineEdit* addHp = level->Control<QLineEdit>(CLevelPro::IDC_ADD_HP);
    addHp->setFocus();
    TypeOver(addHp, QStringLiteral("7"));
    QWidget* spin = level->Control<QWidget>(CLevelPro::IDC_COMMAND_SPIN);
    for (QWidget* target : {static_cast<QWidget*>(addHp), spin}) {
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(target, key);
            QTest::keyClick(target, key, Qt::KeypadModifier);
            EXPECT_EQ(level->currentLevel(), 1) << target->metaObject()->className() << ' ' << key;
        }
    }
    TypeOver(addHp, QStringLiteral("9"));
    EXPECT_EQ(dlg->core().characterRecord->levels[1].addHp, 9) << "the next value lands on level 2";
    EXPECT_EQ(dlg->core().characterRecord->levels[0].addHp, 0);

    auto* next = level->Control<QPushButton>(CLevelPro::IDC_NEXT);
    auto* back = level->Control<QPushButton>(CLevelPro::IDC_BACK);
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(level->currentLevel(), 2);
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(level->currentLevel(), 1);
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(level->currentLevel(), 0);
    for (QPushButton* button : dlg->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    }
}

TEST_F(MainWindow, EnterInAListChangesNothing) {
    Activate();
    IdList()->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(IdList(), key);
    EXPECT_EQ(IdList()->currentIndex(), 0);
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));
    EXPECT_TRUE(dlg->commonPage()->isVisible());
}

// Showing a page does not move the keyboard focus into it: typing right away changes nothing
// there (no box of the new page holds the focus with its text selected).
TEST_F(MainWindow, ShowingAPageLeavesItsBoxesAlone) {
    Activate();
    TypeCount(CommonEdit(CCommonPro::IDC_NUMBER_OF_LEVEL), QStringLiteral("2"));
    QLineEdit* power = CommonEdit(CCommonPro::IDC_POWER_GAGE);
    power->setFocus();
    ClickTab(2);
    CLevelPro* level = dlg->levelPage();
    ASSERT_TRUE(level->isVisible());
    EXPECT_FALSE(level->isAncestorOf(QApplication::focusWidget()));
    QLineEdit* nextExp = level->Control<QLineEdit>(CLevelPro::IDC_NEXT_EXP);
    const QString before = nextExp->text();
    QTest::keyClicks(Focus(), QStringLiteral("5"));
    EXPECT_EQ(nextExp->text(), before);
    EXPECT_FALSE(nextExp->hasSelectedText());
}

TEST_F(MainWindow, CtrlTabReachesTheLevelPage) {
    Activate();
    CommonEdit(CCommonPro::IDC_LOAD)->setFocus();
    TypeCount(CommonEdit(CCommonPro::IDC_NUMBER_OF_LEVEL), QStringLiteral("4"));
    QTest::keyClick(Focus(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(Focus(), Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->levelPage()->isVisible());
    EXPECT_FALSE(dlg->commonPage()->isVisible());
    EXPECT_EQ(dlg->levelPage()->Control<QGroupBox>(CLevelPro::IDC_LEVEL_GROUP)->title(),
              QStringLiteral("Level 1/4"))
        << "the page was told it is shown";
    QTest::keyClick(Focus(), Qt::Key_PageUp, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->page(1)->isVisible()) << "the Grade page";
}

// The "Character ID:" list drops down below its box, as high as its template says (the template's
// height includes the dropped-down part), not over the whole screen.
TEST_F(MainWindow, TheCharacterIdListDropsDownToItsTemplateHeight) {
    Activate();
    IdList()->showPopup();
    QWidget* popup = IdList()->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QRect dropped = popup->geometry();
    IdList()->hidePopup();
    const int row = IdList()->view()->sizeHintForRow(0);
    const int templateHeight = DialogUnits(dlg->commonPage()->font()).Y(270);
    EXPECT_LE(dropped.height(), templateHeight - IdList()->height());
    EXPECT_GT(dropped.height(), templateHeight - IdList()->height() - 2 * row);
    EXPECT_GE(dropped.top(), IdList()->mapToGlobal(QPoint(0, IdList()->height())).y() - 1)
        << "below the box";
}

TEST_F(MainWindow, TheFirstSizeFitsTheAvailableScreen) {
    const QRect screen = dlg->screen()->availableGeometry();
    EXPECT_LE(dlg->frameGeometry().width(), screen.width());
    EXPECT_LE(dlg->frameGeometry().height(), screen.height());
    EXPECT_TRUE(dlg->sheets().StripWindow()->isVisible());
}

TEST_F(MainWindow, ClosingSavesTheThreeFilesOnceAndEnds) {
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("77"));
    ChangeTables();
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(fs::exists("QovButton.wbx"));
    EXPECT_TRUE(fs::exists("QovMUA.jtp"));
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 77);
    {
        CVudToolDlg restarted(prompts);  // a new start in the same folder finds the edit
        restarted.OnInitDialog();
        restarted.WaitForIcons();
        EXPECT_EQ(restarted.commonPage()->Control<QLineEdit>(CCommonPro::IDC_LOAD)->text(),
                  QStringLiteral("77"));
    }

    for (const char* name : {"QovButton.wbx", "QovMUA.jtp"}) fs::remove(name);
    dlg->close();
    dlg->ContextMenu()->actions()[5]->trigger();  // Exit
    EXPECT_FALSE(fs::exists("QovButton.wbx")) << "saved a second time";
}

TEST_F(MainWindow, ExitSavesEveryFileExactlyOnceEvenWhenEveryWriteFails) {
    // With the folder gone every write fails, and the failures are reported together: one
    // message listing the three files for one SaveAll, then the question, answered with "close
    // anyway".
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("77"));
    ChangeTables();
    fs::remove_all(dir.path());
    prompts.answers = {true};
    MenuItem(QStringLiteral("&Exit"))->trigger();
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.details.front().count(u'\n'), 2) << prompts.details.front().toStdString();
    EXPECT_EQ(prompts.questions.size(), 1);
    dlg->close();
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.questions.size(), 1);
}

// After a failed save on closing, the editor asks whether to close anyway; going back to the
// editor is the default, and keeps everything as it was, edits included. A later close saves
// again. Closing when every save succeeds asks nothing.
TEST_F(MainWindow, ClosingAfterAFailedSaveAsksAndGoingBackIsTheDefault) {
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("77"));
    ChangeTables();
    fs::create_directory("QovMUA.jtp");  // a folder where the magic file should go
    const QString failed =
        QStringLiteral("\"%1\" 저장이 안돼..")
            .arg(QString::fromStdString((fs::current_path() / "QovMUA.jtp").string()));

    for (int close = 0; close < 2; ++close) {
        SCOPED_TRACE(close == 0 ? "title bar" : "Exit");
        prompts.messages.clear();
        prompts.questions.clear();
        if (close == 0) {
            dlg->close();
        } else {
            MenuItem(QStringLiteral("&Exit"))->trigger();
        }
        EXPECT_EQ(prompts.messages, QStringList{failed}) << "the message comes first";
        ASSERT_EQ(prompts.questions.size(), 1);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(CommonEdit(CCommonPro::IDC_LOAD)->text(), QStringLiteral("77"));
        EXPECT_EQ(dlg->core().characterRecord->load, 77);
    }
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 77) << "the files that could be written were";

    // Answered "close anyway": the window closes.
    prompts.answers = {true};
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(prompts.questions.size(), 2);
}

TEST_F(MainWindow, ClosingAfterAFailedSaveThatWorksTheSecondTimeAsksNoMore) {
    ChangeTables();
    fs::create_directory("QovMUA.jtp");
    dlg->close();
    ASSERT_EQ(prompts.questions.size(), 1);
    ASSERT_TRUE(dlg->isVisible());
    fs::remove("QovMUA.jtp");
    prompts.messages.clear();
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(fs::is_regular_file("QovMUA.jtp"));
}

// When the current unit cannot be saved, choosing another unit keeps the current one: the list
// goes back, the edit stays on the page and in the record, the message says why, once.
TEST_F(MainWindow, AFailedSaveOnAUnitSwitchKeepsTheUnitAndItsEdit) {
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("77"));
    fs::remove(UnitFileTable[0]);
    fs::create_directory(UnitFileTable[0]);  // a folder where the unit file should go
    const QString title = dlg->windowTitle();

    QTest::keyClick(IdList(), Qt::Key_Down);

    const QString path = QString::fromStdString((fs::current_path() / UnitFileTable[0]).string());
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("\"%1\" 저장이 안돼..").arg(path)});
    EXPECT_EQ(prompts.details, QStringList{QStringLiteral("is a folder")});
    EXPECT_EQ(IdList()->currentIndex(), 0);
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_LOAD)->text(), QStringLiteral("77"));
    EXPECT_EQ(dlg->core().characterRecord->load, 77);
    EXPECT_EQ(dlg->core().characterRecord->characterId, 0);
    EXPECT_EQ(dlg->windowTitle(), title);

    // The wheel stops at the refused switch too.
    prompts.messages.clear();
    test::Wheel(CommonEdit(CCommonPro::IDC_POWER_GAGE), -3 * 120);
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(IdList()->currentIndex(), 0);
}

// H_Footman.Vud, as Save writes it, is unit 1's file: loaded, then saved in place.
TEST_F(MainWindow, AUnitFileInAnotherLetterCaseIsLoadedAndSavedInPlace) {
    fs::rename(UnitFileTable[1], "H_Footman.Vud");
    QTest::keyClick(IdList(), Qt::Key_Down);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'|').toStdString();
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("2222"));
    TypeOver(CommonEdit(CCommonPro::IDC_POWER_GAGE), QStringLiteral("2345"));
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(test::ReadUnit("H_Footman.Vud").powerGage, 2345);
    EXPECT_FALSE(fs::exists("H_Footman.vud"));
}

// The end of the session (logging out, a termination signal) closes the window the normal way:
// everything is saved, nothing is asked, failures go to standard error.
TEST_F(MainWindow, TheEndOfTheSessionSavesEverythingWithoutAsking) {
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("55"));
    ChangeTables();
    fs::create_directory("QovMUA.jtp");
    ::testing::internal::CaptureStderr();
    dlg->EndSession();
    QCoreApplication::processEvents();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 55);
    EXPECT_TRUE(fs::is_regular_file("QovButton.wbx"));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_NE(errors.find("QovMUA.jtp\" 저장이 안돼.."), std::string::npos) << errors;
    EXPECT_NE(errors.find("is a folder"), std::string::npos) << errors;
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
    QApplication::activePopupWidget()->close();
}

// In a box, the context-menu key and Shift+F10 open the File menu too, at the box, rather than
// the box's own edit menu.
TEST_F(MainWindow, TheMenuKeyAndShiftF10InABoxOpenTheFileMenuAtTheBox) {
    Activate();
    QLineEdit* box = CommonEdit(CCommonPro::IDC_LOAD);
    box->setFocus();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "menu key" : "Shift+F10");
        QMenu* menu = nullptr;
        if (way == 0) {
            menu = OpenContextMenu(box, QContextMenuEvent::Keyboard);
        } else {
            QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().size(), kMenuTexts.size());
        EXPECT_EQ(menu->actions()[0]->text(), kMenuTexts[0]);
        EXPECT_LE((menu->pos() - box->mapToGlobal(QPoint(0, box->height()))).manhattanLength(), 4);
        menu->close();
    }
}

TEST_F(MainWindow, AboutOpensTheAboutBox) {
    MenuItem(QStringLiteral("VudTool 정보(&A)..."))->trigger();
    auto* about = dlg->findChild<CAboutDlg*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("VudTool 정보"));
    QStringList lines;
    for (QLabel* l : about->findChildren<QLabel*>()) lines << l->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("VudTool 버전 ") + QLatin1String(kVersion)));
    QPushButton* ok = about->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("확인"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(dlg->isVisible());
}

// A count typed but not yet applied belongs to the unit being left: a unit switch, Ctrl+S and
// closing apply it first.
TEST_F(MainWindow, ACountTypedIsAppliedBeforeASwitchASaveAndClosing) {
    Activate();
    QLineEdit* grades = CommonEdit(CCommonPro::IDC_NUMBER_OF_GRADE);
    grades->setFocus();
    TypeOver(grades, QStringLiteral("4"));
    test::Wheel(CommonEdit(CCommonPro::IDC_LOAD), -120);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).numberOfGrade, 4);

    grades->setFocus();
    TypeOver(grades, QStringLiteral("3"));
    QTest::keyClick(grades, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[1]).numberOfGrade, 3);

    grades->setFocus();
    TypeOver(grades, QStringLiteral("2"));
    dlg->close();
    EXPECT_EQ(test::ReadUnit(UnitFileTable[1]).numberOfGrade, 2);
}

// Ctrl+S saves the unit as Save does and the tables that changed as closing does; Ctrl+N is New,
// with its question.
TEST_F(MainWindow, CtrlSSavesTheUnitAndTheChangedTablesAndCtrlNIsNew) {
    Activate();
    auto* buttons = dlg->PageOf<CButtonPro>();
    TypeOver(buttons->Control<QLineEdit>(CButtonPro::IDC_GOLD), QStringLiteral("75"));
    QLineEdit* load = CommonEdit(CCommonPro::IDC_LOAD);
    load->setFocus();
    TypeOver(load, QStringLiteral("42"));
    QTest::keyClick(load, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].startsWith(QStringLiteral("모든 데이터를 새로 만들까요?")));
    EXPECT_EQ(dlg->core().characterRecord->load, 42) << "cancelled: nothing reset";
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 1);

    QTest::keyClick(load, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 42);
    MenuTable menu;
    InitMenuTable(menu);
    ASSERT_TRUE(MenuFormat().ReadFile(kMenuFileName, menu).report.opened);
    EXPECT_EQ(menu.buttons[0].gold, 75);
    EXPECT_FALSE(fs::exists("QovMUA.jtp")) << "the magic file did not change";
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.filters.isEmpty()) << "the unit has a file name: Save does not ask";
}

// Open saves as closing does, asks for the folder (offering the one used last), and starts on the
// chosen one: its tables, its first unit, its name in the title.
TEST_F(MainWindow, OpenSavesThenStartsOnTheChosenFolder) {
    const fs::path other = dir.path() / "other";
    fs::create_directory(other);
    test::WriteUnit(other / UnitFileTable[0], test::MakeRecord(0, 7777));
    MenuTable menu;
    InitMenuTable(menu);
    menu.buttonCount = 6;
    ASSERT_TRUE(MenuFormat().WriteFile(other / kMenuFileName, menu).ok);
    TypeOver(CommonEdit(CCommonPro::IDC_LOAD), QStringLiteral("5"));

    MenuItem(QStringLiteral("&Open\tCtrl+O"))->trigger();  // cancelled: everything stays
    EXPECT_EQ(test::ReadUnit(UnitFileTable[0]).load, 5) << "saved as on closing";
    EXPECT_EQ(prompts.offeredFolders.size(), 1);
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));

    prompts.folders.push_back(QString::fromStdString(other.string()));
    Activate();
    QTest::keyClick(dlg.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fs::current_path(), other);
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("7777"));
    EXPECT_EQ(dlg->core().menuTable->buttonCount, 6);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VudTool - \"H_Peasant.vud\" — other"));
    EXPECT_TRUE(fs::exists(other / ".vudtool.lock"));

    // The next Open offers the folder chosen last.
    MenuItem(QStringLiteral("&Open\tCtrl+O"))->trigger();
    ASSERT_EQ(prompts.offeredFolders.size(), 3);
    EXPECT_EQ(prompts.offeredFolders[2], QString::fromStdString(other.string()));
}

TEST_F(MainWindow, SaveAsAsksWithTheUnitFileFilterAndWrites) {
    prompts.fileNames.push_back(QString::fromStdString((dir.path() / "copy.vud").string()));
    MenuItem(QStringLiteral("Save &As..."))->trigger();
    EXPECT_EQ(prompts.filters, QStringList{QStringLiteral("VUD 화일 (*.Vud);;모든화일(*.*) (*)")});
    EXPECT_EQ(test::ReadUnit(dir.path() / "copy.Vud").powerGage, 1111);
}

// New asks first; "취소", the default, changes nothing, "새로 만들기" resets the pages.
TEST_F(MainWindow, NewAsksFirstAndResetsThePages) {
    TypeOver(CommonEdit(CCommonPro::IDC_POWER_GAGE), QStringLiteral("9"));
    MenuItem(QStringLiteral("&New\tCtrl+N"))->trigger();
    EXPECT_EQ(
        prompts.questions,
        QStringList{QStringLiteral("모든 데이터를 새로 만들까요? 저장하지 않은 변경은 사라집니다. "
                                   "[새로 만들기 | 취소]")});
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("9"));
    EXPECT_EQ(dlg->core().characterRecord->powerGage, 9);

    prompts.answers = {true};
    MenuItem(QStringLiteral("&New\tCtrl+N"))->trigger();
    EXPECT_EQ(CommonEdit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud"), /*unsaved=*/true));
}

// The magic file as the window writes it: counts and entries at their file offsets.
struct MuaFileBytes {
    std::vector<std::uint8_t> bytes = test::ReadBytes("QovMUA.jtp");
    static constexpr std::size_t kMagics = 52;
    static constexpr std::size_t kUpgrades = kMagics + 40 * 67;
    static constexpr std::size_t kAbilities = kUpgrades + 40 * 148;
    static constexpr std::size_t kObjects = kAbilities + 40 * 18;
    std::int32_t Count(int n) const { return test::I32At(bytes, 36 + 4 * n); }
    std::int32_t MagicField(int entry, int field) const {
        return test::I32At(bytes, kMagics + 40 * entry + 4 * field);
    }
    std::int16_t ObjectField(int record, int offset) const {
        const std::size_t at = kObjects + 36 * record + offset;
        return static_cast<std::int16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
    }
};

TEST_F(MainWindow, TheTablePagesAreBoundAtStartUpAndTheirEditsSavedOnClose) {
    const MuaTable& table = *dlg->core().muaTable;
    EXPECT_EQ(table.magicCount, 67);
    EXPECT_EQ(table.upgradeCount, 148);
    EXPECT_EQ(table.abilityCount, 18);
    EXPECT_EQ(table.objectTypeCount, 112);

    auto* magic = dlg->PageOf<CMagicPro>();
    auto* objects = dlg->PageOf<CObjectTypeData>();
    ASSERT_EQ(dlg->page(3), magic);
    ASSERT_EQ(dlg->page(4), dlg->PageOf<CUpgradePro>());
    ASSERT_EQ(dlg->page(5), dlg->PageOf<CAbilityPro>());
    ASSERT_EQ(dlg->page(6), objects);
    test::Choose(magic->Control<QComboBox>(CMagicPro::IDC_MAGIC_ID), 3);
    TypeOver(magic->Control<QLineEdit>(CMagicPro::IDC_MANA), QStringLiteral("25"));
    test::Choose(objects->Control<QComboBox>(CObjectTypeData::IDC_SELECT_OBJECT), 5);
    TypeOver(objects->Control<QLineEdit>(CObjectTypeData::kLandIds[SizeClassM]),
             QStringLiteral("75"));
    dlg->close();

    const MuaFileBytes file;
    ASSERT_EQ(file.bytes.size(), 13404u);
    EXPECT_EQ(file.MagicField(3, 2), 25) << "mana of magic 3";
    EXPECT_EQ(file.ObjectField(5, 6 + 2 * 3), 75) << "Land % M of record 5";
    EXPECT_EQ(file.ObjectField(111, 34), 100) << "build % of the last record";
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, NewThenCloseWritesTheDefaultTablesWithThePagesCounts) {
    MuaTable mua;
    InitMuaTable(mua);
    mua.upgradeCount = 148;
    mua.upgradeEntries[90].castGold = 150;
    test::WriteBytes("QovMUA.jtp", EncodeMuaFile(mua));
    Restart();
    auto* upgrade = dlg->PageOf<CUpgradePro>();
    test::Choose(upgrade->Control<QComboBox>(CUpgradePro::IDC_UPGRADE_ID), 90);
    EXPECT_EQ(upgrade->Control<QLineEdit>(CUpgradePro::IDC_CAST_GOLD)->text(),
              QStringLiteral("150"));
    dlg->core().muaTable->magicCount = 1;  // as in a table no page was bound to
    prompts.answers = {true};
    MenuItem(QStringLiteral("&New\tCtrl+N"))->trigger();
    EXPECT_EQ(upgrade->current(), 0);
    EXPECT_EQ(upgrade->Control<QComboBox>(CUpgradePro::IDC_UPGRADE_ID)->currentIndex(), 0);
    EXPECT_EQ(upgrade->Control<QLineEdit>(CUpgradePro::IDC_CAST_GOLD)->text(), QStringLiteral("0"));
    dlg->close();

    const MuaFileBytes file;
    ASSERT_EQ(file.bytes.size(), 13404u);
    EXPECT_EQ(file.Count(0), 67);
    EXPECT_EQ(file.Count(1), 148);
    EXPECT_EQ(file.Count(2), 18);
    EXPECT_EQ(file.Count(3), 112);
    EXPECT_EQ(test::I32At(file.bytes, MuaFileBytes::kUpgrades + 40 * 90 + 8), 0) << "cast gold";
    EXPECT_EQ(test::I32At(file.bytes, MuaFileBytes::kAbilities + 40 * 17), 80) << "ability ID";
}

TEST_F(MainWindow, TheSheetShownNoticeIsRelayedToTheLevelPage) {
    TypeCount(CommonEdit(CCommonPro::IDC_NUMBER_OF_LEVEL), QStringLiteral("3"));
    auto* caption = dlg->levelPage()->Control<QGroupBox>(CLevelPro::IDC_LEVEL_GROUP);
    EXPECT_EQ(caption->title(), QStringLiteral("Level 1/1"));
    QCoreApplication::postEvent(dlg.get(), new QEvent(kSheetShownEvent));
    QCoreApplication::processEvents();
    EXPECT_EQ(caption->title(), QStringLiteral("Level 1/3"));
}

TEST_F(MainWindow, TheSheetShownNoticeIsRelayedToTheGradePage) {
    TypeCount(CommonEdit(CCommonPro::IDC_NUMBER_OF_GRADE), QStringLiteral("4"));
    auto* grade = dlg->PageOf<CGradePro>();
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(dlg->page(1), grade) << "the second sheet";
    auto* caption = grade->Control<QGroupBox>(CGradePro::IDC_GRADE_GROUP);
    EXPECT_EQ(caption->title(), QStringLiteral("Grade 1/1"));
    QCoreApplication::postEvent(dlg.get(), new QEvent(kSheetShownEvent));
    QCoreApplication::processEvents();
    EXPECT_EQ(caption->title(), QStringLiteral("Grade 1/4"));
}

TEST_F(MainWindow, AFacePickedOnTheGradePageIsInTheUnitFileAfterClosing) {
    // A folder with an icon file: the Grade page's picker lists its icons.
    RestartWithIcons();
    EXPECT_TRUE(prompts.messages.isEmpty());
    auto* grade = dlg->PageOf<CGradePro>();
    CGradeSelFaceView& picker = *grade->facePicker();
    EXPECT_EQ(picker.groupList(), dlg->core().spriteGroups.firstGroup);

    // The Grade tab clicked: the page shows with the picker on its right.
    CSheetsDialog& strip = dlg->sheets();
    const QRect tab = strip.Tabs()[1].tabBox;
    QTest::mouseClick(strip.StripWindow(), Qt::LeftButton, {},
                      QPoint(strip.TabArea().x() + strip.ScrollOffset() + tab.center().x(),
                             strip.StripWindow()->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(grade->isVisible());
    EXPECT_EQ(picker.geometry(),
              QRect(500, 10, grade->content()->width() - 510, grade->content()->height() - 10));

    const SpriteFrame* fourth = SpriteFrameByIconIndex(picker.groupList(), 4);
    QTest::mouseMove(picker.viewport(), QPoint(fourth->x + 1, fourth->y + 1));
    QTest::mouseClick(picker.viewport(), Qt::LeftButton, {}, QPoint(fourth->x + 1, fourth->y + 1));
    EXPECT_EQ(grade->Control<QLineEdit>(CGradePro::IDC_CHAR_BIG_FACE)->text(), QStringLiteral("4"));
    dlg->close();
    const CharacterRecord saved = test::ReadUnit(UnitFileTable[0]);
    EXPECT_EQ(saved.grades[0].charBigFace, 4);
    EXPECT_EQ(saved.grades[0].charSmallFace, 4);
}

TEST_F(MainWindow, TheButtonPageIsBoundWithItsIconsAndItsEditsAreInTheMenuFileAfterClosing) {
    MenuTable menu;
    InitMenuTable(menu);
    menu.buttonCount = 3;
    for (int i = 0; i < 3; ++i) menu.buttons[i].imageIndex = 4 - i;
    ASSERT_TRUE(MenuFormat().WriteFile(kMenuFileName, menu).ok);
    RestartWithIcons();
    auto* buttons = dlg->PageOf<CButtonPro>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(dlg->page(7), buttons) << "the last sheet";
    EXPECT_EQ(buttons->facePicker()->groupList(), dlg->core().spriteGroups.firstGroup);
    EXPECT_EQ(buttons->Control<QGroupBox>(CButtonPro::IDC_BUTTON_GROUP)->title(),
              QStringLiteral("Button 1/3"));

    ClickTab(7);
    ASSERT_TRUE(buttons->isVisible());
    EXPECT_GE(buttons->height(), CButtonPro::kIconPosition.y() + 32) << "the icon is on the page";
    const QImage shown = buttons->grab(QRect(CButtonPro::kIconPosition, QSize(20, 20))).toImage();
    EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, Shown555(0x4210) & 0xFFFFFF) << "icon 4 drawn";

    test::Click(*buttons, CButtonPro::IDC_NEXT);
    CGradeSelFaceView& picker = *buttons->facePicker();
    picker.LayoutIcons();
    const SpriteFrame* second = SpriteFrameByIconIndex(picker.groupList(), 1);
    QTest::mouseClick(picker.viewport(), Qt::LeftButton, {}, QPoint(second->x + 1, second->y + 1));
    TypeOver(buttons->Control<QLineEdit>(CButtonPro::IDC_UPGRADE_COST), QStringLiteral("275"));
    dlg->close();

    MenuTable saved;
    InitMenuTable(saved);
    ASSERT_TRUE(MenuFormat().ReadFile(kMenuFileName, saved).report.opened);
    EXPECT_EQ(saved.buttonCount, 3);
    EXPECT_EQ(saved.buttons[1].imageIndex, 1);
    EXPECT_EQ(saved.buttons[1].upgradeCost, 275);
    EXPECT_EQ(saved.buttons[0].imageIndex, 4);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindow, NewShowsOneDefaultButton) {
    auto* buttons = dlg->PageOf<CButtonPro>();
    test::Click(*buttons, CButtonPro::IDC_ADD_BUTTON);
    TypeOver(buttons->Control<QLineEdit>(CButtonPro::IDC_GOLD), QStringLiteral("75"));
    EXPECT_EQ(dlg->core().menuTable->buttonCount, 2);
    prompts.answers = {true};
    MenuItem(QStringLiteral("&New\tCtrl+N"))->trigger();
    EXPECT_EQ(buttons->current(), 0);
    EXPECT_EQ(buttons->Control<QGroupBox>(CButtonPro::IDC_BUTTON_GROUP)->title(),
              QStringLiteral("Button 1/1"));
    EXPECT_EQ(buttons->Control<QLineEdit>(CButtonPro::IDC_GOLD)->text(), QStringLiteral("0"));
    EXPECT_EQ(buttons->Control<QLineEdit>(CButtonPro::IDC_CMD_HOTKEY)->text(), QStringLiteral("A"));
    dlg->close();
    EXPECT_FALSE(fs::exists(kMenuFileName)) << "the defaults are what the folder started with";
}

}  // namespace
}  // namespace vud::test
