// Quick find over a demo folder (Korean names, hot keys and icons as tags, going to the record
// found, Escape) and the Button page's "Used by:" line.
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <cstring>
#include <memory>
#include <sstream>

#include "DemoWindow.h"
#include "GuiTestSupport.h"
#include "app/QuickFind.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "core/GameNames.h"
#include "data/Cp949.h"
#include "icons/GradeSelFaceView.h"
#include "pages/ButtonPro.h"
#include "pages/CommonPro.h"
#include "pages/GradePro.h"
#include "pages/LevelPro.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

// Checks that quick find turns typed text into the matching units, buttons and grades of a demo
// folder, and that Enter, Escape, a unit's link and the icon picker's menu lead to the right
// place. Find opens the box with Ctrl+F and enters the text; a test then reads the rows from
// Results() and sends keys to the box's edit. Rows are compared as text, so their spacing and
// order matter. Where the demo's data decides the answer, the expected rows or their number are
// worked out from the loaded records or the unit files.
class QuickFind : public ::testing::Test {
protected:
    QuickFind() : dlg(OpenDemoWindow(work, prompts)) {}
    // Ctrl+F where the focus is, then the text typed (committed as an input method does).
    QuickFindBox* Find(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        // A second search in the same test starts from wherever Enter left the focus; with no
        // focus the key goes to the window.
        QTest::keyClick(focus ? focus : dlg.get(), Qt::Key_F, Qt::ControlModifier);
        QuickFindBox* box = dlg->quickFind();
        EXPECT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box->edit());
        CommitText(box->edit(), text);
        return box;
    }
    // Gives the first visible page, or null when none is; a page counts as visible only while its
    // window is shown too.
    QWidget* ShownPage() const {
        for (int i = 0; i < CVudToolDlg::PageCount(); ++i) {
            if (dlg->page(i)->isVisible()) return dlg->page(i);
        }
        return nullptr;
    }

    // The order of these members matters: `dlg` is built from the two above it and, being last, is
    // destroyed before them.
    TempWorkDir work;
    RecordingPrompts prompts;
    std::unique_ptr<CVudToolDlg> dlg;
};

TEST_F(QuickFind, AKoreanNameFindsBothUnitsAndEnterSwitchesToTheChosenOne) {
    QuickFindBox* box = Find(QStringLiteral("해골"));
    const QStringList results = box->Results();
    ASSERT_GE(results.size(), 2);
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("Unit   D_SkeletonWarrior.vud")))
        << results[0].toStdString();
    EXPECT_TRUE(results[1].startsWith(QStringLiteral("Unit   RPG_Skeleton.vud")))
        << results[1].toStdString();

    // The box is no page of the tab strip.
    int sheets = 0;
    // GetNextSheet takes no argument, so the place in the walk is kept by the sheets object and a
    // walk has to begin with GetFirstSheet.
    for (QWidget* s = dlg->sheets().GetFirstSheet(); s; s = dlg->sheets().GetNextSheet()) ++sheets;
    EXPECT_EQ(sheets, CVudToolDlg::PageCount());

    // The first result is already chosen when the box opens, so a single Down reaches the second.
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(dlg->core().currentUnit, UnitNamed("RPG_Skeleton.vud"));
    EXPECT_EQ(ShownPage(), dlg->commonPage());
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("RPG_Skeleton.vud")));
}

TEST_F(QuickFind, KeysAndIconsFindExactlyTheRecordsThatUseThem) {
    const MenuTable& menu = *dlg->core().menuTable;
    QStringList keyed;
    for (int b = 0; b < menu.buttonCount; ++b) {
        // Hot keys are stored as a distance from A, so K is 10. The spaces after the number keep
        // button 1 from matching the row of button 12.
        if (menu.buttons[b].cmdHotkey == 'K' - 'A')
            keyed << QStringLiteral("Button   %1   ").arg(b + 1);
    }
    ASSERT_FALSE(keyed.isEmpty());
    QuickFindBox* box = Find(QStringLiteral("key:K"));
    QStringList found = box->Results();
    ASSERT_EQ(found.size(), keyed.size());
    // Compared row by row, so the results must come in the order of the button table.
    for (int i = 0; i < found.size(); ++i) EXPECT_TRUE(found[i].startsWith(keyed[i]));

    // Enter shows the first of them on the Button page.
    QTest::keyClick(box->edit(), Qt::Key_Return);
    auto* buttons = dlg->PageOf<CButtonPro>();
    EXPECT_EQ(ShownPage(), buttons);
    EXPECT_EQ(QStringLiteral("Button   %1   ").arg(buttons->current() + 1), keyed.front());

    // Icon 12: the buttons and the grade faces that use it.
    int uses = 0;
    // Each comparison adds 0 or 1, so a button counts once.
    for (int b = 0; b < menu.buttonCount; ++b) uses += menu.buttons[b].imageIndex == 12;
    for (std::int32_t u = 0; u < kCharacterIdCount; ++u) {
        if (const CharacterRecord* r = dlg->core().UnitData(u)) {
            // A grade that uses the icon for both its big and its small face still counts once, as
            // it is one result.
            for (int g = 0; g < r->numberOfGrade; ++g)
                uses += r->grades[g].charBigFace == 12 || r->grades[g].charSmallFace == 12;
        }
    }
    box = Find(QStringLiteral("icon:12"));
    found = box->Results();
    EXPECT_EQ(found.size(), uses);
    // contains compares whole rows, so this one must be exactly the number and the button's text.
    // Index 2 is shown as button 3.
    EXPECT_TRUE(found.contains(QStringLiteral("Button   3   ") +
                               QString::fromStdString(FieldToUtf8(menu.buttons[2].cmdInfo))));
}

TEST_F(QuickFind, EscapeLeavesEverythingAsItWas) {
    // A copy, since the record itself is what an unwanted change would alter.
    const CharacterRecord before = *dlg->core().characterRecord;
    QWidget* page = ShownPage();
    QuickFindBox* box = Find(QStringLiteral("archer"));
    EXPECT_FALSE(box->Results().isEmpty());
    // The choice is moved before Escape to show that passing over results does not switch the unit
    // or page, or leave a step in the history.
    QTest::keyClick(box->edit(), Qt::Key_Down);
    QTest::keyClick(box->edit(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(dlg->core().currentUnit, 0);
    EXPECT_EQ(ShownPage(), page);
    EXPECT_EQ(std::memcmp(&before, dlg->core().characterRecord.get(), sizeof before), 0);
    EXPECT_EQ(dlg->history().StepCount(), 0);
}

TEST_F(QuickFind, AGradeIsShownOnItsUnitsGradePage) {
    QuickFindBox* box = Find(QStringLiteral("H_Archer_2"));  // the image file of grade 2
    ASSERT_FALSE(box->Results().isEmpty());
    EXPECT_TRUE(box->Results().front().startsWith(QStringLiteral("Grade   H_Archer.vud grade 2")))
        << box->Results().front().toStdString();
    QTest::keyClick(box->edit(), Qt::Key_Return);
    EXPECT_EQ(dlg->core().currentUnit, UnitNamed("H_Archer.vud"));
    auto* grade = dlg->PageOf<CGradePro>();
    EXPECT_EQ(ShownPage(), grade);
    // Results number grades from 1 and positions start at 0, so grade 2 is position 1.
    EXPECT_EQ(grade->Positions().front(), 1);
}

// The expected line is built from the unit files on disk, independently of what the window has
// loaded.
TEST_F(QuickFind, TheButtonPageSaysWhichUnitsUseTheButton) {
    auto* buttons = dlg->PageOf<CButtonPro>();
    dlg->sheets().ShowSheet(buttons);
    auto* line = buttons->Control<QLabel>(CButtonPro::IDC_USED_BY);
    for (int b : {0, 2, 5}) {
        buttons->MoveToPositions({b});
        // The units whose files' lists name the button.
        QStringList expected;
        for (std::int32_t u = 0; u < kCharacterIdCount; ++u) {
            // Table entries without a name or without a file are passed over. The names are looked
            // up from the current directory, so the demo folder has to be that directory.
            if (UnitFileTable[u][0] == '\0' || !fs::exists(UnitFileTable[u])) continue;
            const CharacterRecord r = ReadUnit(UnitFileTable[u]);
            const QString name = QString::fromUtf8(UnitFileTable[u]).section(u'.', 0, 0);
            // Only the first `count` entries belong to a list; a match in the slots after them is
            // no use of the button.
            const auto has = [b](const std::int32_t* list, int count) {
                return std::find(list, list + count, b) != list + count;
            };
            // A unit with the button in both lists appears twice, command first, and each entry
            // counts towards the twelve.
            if (has(r.commandButtonIndex, r.commandCount))
                expected << name + QStringLiteral(" (command)");
            if (has(r.subMenuButtonIndex, r.subMenuCount))
                expected << name + QStringLiteral(" (sub-menu)");
        }
        // Twelve named, the others counted.
        if (expected.size() > 12) {
            // Taken before the list is cut: 15 entries become 12 names and "and 3 more".
            const qsizetype more = expected.size() - 12;
            expected.erase(expected.begin() + 12, expected.end());
            expected << QStringLiteral("and %1 more").arg(more);
        }
        // The label holds rich text with links, so it is turned into plain text to compare the
        // words alone.
        QTextDocument shown;
        shown.setHtml(line->text());
        EXPECT_EQ(shown.toPlainText(), expected.isEmpty() ? QStringLiteral("Not used by any unit")
                                                          : QStringLiteral("Used by: ") +
                                                                expected.join(QStringLiteral(", ")))
            << "button " << b + 1;
    }
    // A unit's link opens it on the Level page, where its lists are edited.
    const std::int32_t unit = UnitNamed("H_Footman.vud");
    // Emitting the signal stands in for a click; the link's target is the unit's index as decimal
    // text.
    emit line->linkActivated(QString::number(unit));
    EXPECT_EQ(dlg->core().currentUnit, unit);
    EXPECT_EQ(ShownPage(), dlg->levelPage());
}

TEST_F(QuickFind, APickerSaysWhatUsesAnIconAndFindsItsUses) {
    auto* buttons = dlg->PageOf<CButtonPro>();
    dlg->sheets().ShowSheet(buttons);
    CGradeSelFaceView* picker = buttons->facePicker();
    QCoreApplication::processEvents();
    // Where icon 12 is drawn.
    QPoint at(-1, -1);
    // Tries a point every 4 pixels, row by row. The inner break ends only its row, so the outer
    // condition stops the search once a point is found. An icon outside the view leaves -1, which
    // the assertion below catches.
    for (int y = 0; y < picker->viewport()->height() && at.x() < 0; y += 4) {
        for (int x = 0; x < picker->viewport()->width(); x += 4) {
            if (picker->FindIconAt(QPoint(x, y)).iconIndex == 12) {
                at = QPoint(x, y);
                break;
            }
        }
    }
    ASSERT_GE(at.x(), 0);
    // Sent straight to the viewport, so the tip appears without the mouse having to rest there.
    QHelpEvent help(QEvent::ToolTip, at, picker->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(picker->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Icon 12\nGrade faces: ")));
    EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("; buttons: 3")));

    // Right click: "Find uses of icon 12" opens quick find on it; nothing is picked.
    const std::int32_t image = dlg->core().menuTable->buttons[0].imageIndex;
    // Set before the event is sent: a menu that holds control until it closes would leave no later
    // chance to work it. The timer fires once events are processed, and the function closes the
    // menu so the test can go on.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Find uses of icon 12"));
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, picker->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(picker->viewport(), &menu);
    QCoreApplication::processEvents();
    QuickFindBox* box = dlg->quickFind();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->edit()->text(), QStringLiteral("icon:12"));
    EXPECT_FALSE(box->Results().isEmpty());
    EXPECT_EQ(dlg->core().menuTable->buttons[0].imageIndex, image);
}

}  // namespace
}  // namespace vud::test
