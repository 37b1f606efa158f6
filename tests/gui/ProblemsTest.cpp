// The problems list (F8): the findings of `vudcli lint` on planted folders, renewed after
// the edit that makes or mends a problem, and Enter going to the page, record and box.
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>
#include <sstream>

#include "DemoWindow.h"
#include "GuiTestSupport.h"
#include "app/ProblemsWnd.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "core/GameNames.h"
#include "pages/ButtonPro.h"
#include "pages/GradePro.h"
#include "pages/LevelPro.h"
#include "pages/MagicPro.h"
#include "support/PlantedProblems.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

// Opens demo folders in the editor, some with planted faults, and checks the problems window's
// lines, the count in the main window's title and the place Enter leads to. Each test gets its
// window from OpenDemoWindow, opens the list with PressF8 and reads it through LinesOf as plain
// strings, the form lint's output is compared in. GoToLine picks a line by its exact text, so the
// tests spell out whole messages. After an edit, events are processed before the list or title is
// read again.
Lines LinesOf(const QStringList& list) {
    Lines lines;
    for (const QString& line : list) lines.push_back(line.toStdString());
    return lines;
}

// The icons of the demo's icon file.
int DemoIconCount() {
    // PlantedDataProblems takes the count as an argument, before any window is open, so a demo
    // folder is made here just to count its icons.
    TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli({"demo", (dir / "demo").string()}, out, err), 0) << err.str();
    return IconCountIn(dir / "demo");
}

// F8 in the main window: the problems window, shown.
ProblemsWnd* PressF8(CVudToolDlg& dlg) {
    // The key goes to the focused widget only if that widget belongs to dlg. With no focus, or
    // with the focus in another window, it goes to dlg itself.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dlg ? focus : &dlg, Qt::Key_F8);
    ProblemsWnd* problems = dlg.problemsWindow();
    // ASSERT_ macros cannot be used in a function that returns a value, so a null window is only
    // recorded here and the callers assert on the result themselves.
    EXPECT_NE(problems, nullptr);
    EXPECT_TRUE(problems && problems->isVisible());
    return problems;
}

// Chooses a line of the problems window and presses Enter on it.
void GoToLine(ProblemsWnd& problems, const std::string& line) {
    const Lines lines = LinesOf(problems.Lines());
    const auto found = std::find(lines.begin(), lines.end(), line);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(found, lines.end()) << line;
    // The position in Lines() is used as the row, so the tree must keep one top-level item per
    // line, in the same order.
    problems.list()->setCurrentItem(
        problems.list()->topLevelItem(static_cast<int>(found - lines.begin())));
    problems.list()->setFocus();
    QTest::keyClick(problems.list(), Qt::Key_Return);
    // The main window is made the active one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&problems] { return QApplication::activeWindow() == problems.parentWidget(); }));
}

// The list and the title on a few planted folders (the findings of every planted folder are
// compared with lint's on the editor core, without a window).
TEST(Problems, TheListAndTheTitleShowWhatLintFinds) {
    const std::vector<PlantedProblem> cases = PlantedDataProblems(DemoIconCount());
    for (const PlantedProblem& c : cases) {
        const std::string why = c.why;
        // A case is chosen by its `why` text, so that wording and this condition must change
        // together. rfind from position 0 matches a prefix only.
        if (why != "nation" && why != "the edges of every range are fine" &&
            why.rfind("sorted by file name", 0) != 0)
            continue;
        SCOPED_TRACE(c.why);
        TempWorkDir work;
        RecordingPrompts prompts;
        auto dlg = OpenDemoWindow(work, prompts, c.plant);

        std::ostringstream out, err;
        cli::RunCli({"lint", (work / "demo").string()}, out, err);
        Lines lint;
        // No output gives an empty list, which is what a case without findings expects.
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) lint.push_back(line);
        EXPECT_EQ(lint, c.lines);

        ProblemsWnd* problems = PressF8(*dlg);
        ASSERT_NE(problems, nullptr);
        EXPECT_EQ(LinesOf(problems->Lines()), c.lines);
        // No findings add nothing to the title, one adds " — 1 problem", and three add " — 3
        // problems".
        const QString count = c.lines.empty() ? QString()
                              : c.lines.size() == 1
                                  ? QStringLiteral(" — 1 problem")
                                  : QStringLiteral(" — %1 problems").arg(c.lines.size());
        EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")) + count);
    }
}

// Starts from a demo folder without problems, gives one button the letter of another in the same
// command list, then types the old letter back.
TEST(Problems, AHotKeyEditMakesAProblemAtOnceAndTheNextEditMendsIt) {
    TempWorkDir work;
    RecordingPrompts prompts;
    auto dlg = OpenDemoWindow(work, prompts);
    ProblemsWnd* problems = PressF8(*dlg);
    ASSERT_NE(problems, nullptr);
    EXPECT_EQ(problems->Lines(), QStringList{});

    // Two buttons of the current unit's command list with hot keys of their own.
    const CharacterRecord& unit = *dlg->core().characterRecord;
    const MenuTable& menu = *dlg->core().menuTable;
    ASSERT_GE(unit.commandCount, 2);
    const std::int32_t first = unit.commandButtonIndex[0];
    const std::int32_t second = unit.commandButtonIndex[1];
    // Both keys are copied because `menu` refers to the live table, which the typing below
    // changes; `own` is needed again for the mend.
    const std::int32_t key = menu.buttons[first].cmdHotkey;
    const std::int32_t own = menu.buttons[second].cmdHotkey;
    // The buttons and their letters must differ, or typing one's letter into the other would make
    // no clash. A key counts from A, so 10 is K, and only 0 to 25 give a letter.
    ASSERT_TRUE(first != second && key >= 0 && key < 26 && own >= 0 && own < 26 && key != own);
    const QString letter(QChar(u'A' + key));

    auto* buttons = dlg->PageOf<CButtonPro>();
    dlg->sheets().ShowSheet(buttons);
    buttons->MoveToPositions({second});
    QLineEdit* hotkey =
        qobject_cast<QLineEdit*>(buttons->exchange().FindControl(CButtonPro::IDC_CMD_HOTKEY));
    ASSERT_NE(hotkey, nullptr);
    TypeOver(hotkey, letter);
    ASSERT_EQ(menu.buttons[second].cmdHotkey, key);
    QCoreApplication::processEvents();
    // The message numbers buttons from 1: indices 4 and 7 read as "buttons 5 and 8".
    const std::string made = "H_Peasant.vud: commandButtonIndex: buttons " +
                             std::to_string(first + 1) + " and " + std::to_string(second + 1) +
                             " share hot key " + letter.toStdString();
    const Lines after = LinesOf(problems->Lines());
    EXPECT_NE(std::find(after.begin(), after.end(), made), after.end());
    // Other units may list both buttons too, so more lines can appear, but each must be about this
    // letter.
    for (const std::string& line : after)
        EXPECT_NE(line.find(" share hot key " + letter.toStdString()), std::string::npos) << line;
    EXPECT_TRUE(dlg->windowTitle().contains(u" problem")) << dlg->windowTitle().toStdString();

    // Enter on it from elsewhere: the Button page at the second button, its hot key box focused.
    buttons->MoveToPositions({0});
    dlg->sheets().ShowSheet(dlg->commonPage());
    GoToLine(*problems, made);
    EXPECT_TRUE(buttons->isVisible());
    EXPECT_EQ(buttons->Positions().front(), second);
    EXPECT_EQ(QApplication::focusWidget(), hotkey);

    TypeOver(hotkey, QString(QChar(u'A' + own)));
    QCoreApplication::processEvents();
    EXPECT_EQ(problems->Lines(), QStringList{});
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Peasant.vud")));
}

// Plants three faults of different kinds, in a unit's command list, in a grade and in the shared
// table, and follows each from one window.
TEST(Problems, EnterGoesToTheUnitPageRecordAndBox) {
    TempWorkDir work;
    RecordingPrompts prompts;
    int icons = 0;
    // `icons` is filled in while the window is being opened, so the cases that spell out its value
    // must be built after this call.
    auto dlg = OpenDemoWindow(work, prompts, [&icons](const fs::path& dir) {
        icons = IconCountIn(dir);
        EditUnit(dir / "H_Archer.vud", [](CharacterRecord& r) {
            // Three commands make entry 2 part of the list, and 48 is one past the last button
            // index, 47.
            r.commandCount = 3;
            r.commandButtonIndex[2] = 48;
        });
        EditUnit(dir / "H_Knight.vud", [=](CharacterRecord& r) {
            // At least two grades are needed for grades[1] to count. The icon count is itself the
            // first bad index: with 30 icons, 0 to 29 are good.
            r.numberOfGrade = std::max(r.numberOfGrade, 2);
            r.grades[1].charBigFace = icons;
        });
        EditMua(dir, [](MuaTable& t) { t.magicEntries[3].magicStyleA = 10; });
    });
    ProblemsWnd* problems = PressF8(*dlg);
    ASSERT_NE(problems, nullptr);
    const struct {
        std::string line;
        const char* unit;  // the unit made current, or null
        CPage* page;
        std::vector<int> positions;  // those the page shows first
        int control;
    } cases[] = {
        {"H_Archer.vud: commandButtonIndex[2]: 48 names no button: QovButton.wbx has buttons 1 to "
         "48 (indices 0 to 47)",
         "H_Archer.vud",
         dlg->levelPage(),
         {0, 3},
         CLevelPro::IDC_COMMAND_ENTRY},
        {"H_Knight.vud: grades[1].charBigFace: " + std::to_string(icons) +
             " is not an icon of MenuIcon.ure (0 to " + std::to_string(icons - 1) + ")",
         "H_Knight.vud",
         dlg->PageOf<CGradePro>(),
         {1},
         CGradePro::IDC_CHAR_BIG_FACE},
        {"QovMUA.jtp: magicEntries[3].magicStyleA: 10 is outside 0 to 9",
         "H_Knight.vud",
         dlg->PageOf<CMagicPro>(),
         {3},
         CMagicPro::IDC_MAGIC_STYLE_A},
    };
    // The order matters: the third line belongs to the shared table and names no unit, so
    // H_Knight.vud is expected because the second case left it current.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GoToLine(*problems, c.line);
        EXPECT_EQ(dlg->core().currentUnit, UnitNamed(c.unit));
        EXPECT_TRUE(c.page->isVisible());
        const std::vector<int> at = c.page->Positions();
        // Must hold before the copy below, which would otherwise read past the end of `at`.
        // Positions beyond the expected ones are not compared.
        ASSERT_GE(at.size(), c.positions.size());
        EXPECT_EQ(std::vector<int>(at.begin(), at.begin() + c.positions.size()), c.positions);
        EXPECT_EQ(QApplication::focusWidget(), c.page->exchange().FindControl(c.control));
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

}  // namespace
}  // namespace vud::test
