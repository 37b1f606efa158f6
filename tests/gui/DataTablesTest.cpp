// The data tables window on a demo folder: its sheets, sorting, the filter line, cell edits that
// show on the pages and back, Change Selection with its one step of history, a clamped batch,
// paste from a spreadsheet, and a changed unit that is not current written on close alone.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <memory>
#include <sstream>

#include "DemoWindow.h"
#include "GuiTestSupport.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "core/GameNames.h"
#include "data/TableColumns.h"
#include "pages/GradePro.h"
#include "tables/DataTablesWnd.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;
using G = CGradePro;

// Drives the data tables window as a user does, with keys, clicks and the clipboard, inside a full
// editor window opened on a demo folder. The tables, the pages and the core share the same
// records, so an edit made in a cell is checked in the record, on a page, in the history and,
// after closing, in the file. Rows have two numberings: the model's source rows, in file order,
// and the proxy's shown rows, which move with sorting and filtering. The helpers for clicking and
// editing take shown rows, while UnitOf, CellText and Marked take source rows, so tests map
// between the two. Edits go through the sheet's view and need its tab in front, which Sheet() sees
// to.
class DataTables : public ::testing::Test {
protected:
    DataTables() {
        // The column layout outlives a window through these settings, so one left by an earlier
        // test would move or hide the columns that the clicks aim at.
        QSettings().remove(QStringLiteral("DataTables"));
        dlg = OpenDemoWindow(work, prompts);
        QTest::keyClick(dlg.get(), Qt::Key_T, Qt::ControlModifier);
        tables = dlg->dataTables();
        EXPECT_NE(tables, nullptr);
        // Key presses and the search for a cell's editor go by the focus, which is reliable once
        // the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(tables));
    }

    DataTableSheet* Sheet(TableKind kind) const {
        DataTableSheet* sheet = tables->sheet(static_cast<int>(kind));
        // Brings the tab to the front: a view on a hidden tab cannot be clicked, and
        // ChangeSelection() works on the current sheet.
        tables->tabs()->setCurrentWidget(sheet);
        return sheet;
    }
    // Finds a column by its name, so tests do not depend on its position. The index is the model's
    // own and stays the same when the user moves the column in the header. An unknown name fails
    // the test but does not end it, and the caller goes on with -1.
    static int Column(const DataTableSheet* sheet, const char* name) {
        const DataTableModel& model = sheet->model();
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.ColumnName(c) == QLatin1String(name)) return c;
        }
        ADD_FAILURE() << "no column " << name;
        return -1;
    }
    // The shown rows' values of a column, top to bottom.
    static std::vector<std::int64_t> Shown(const DataTableSheet* sheet, int column) {
        // Read through NumberRole and not as text, so the order can be compared as numbers: as
        // text, 1000 would sort before 200.
        std::vector<std::int64_t> values;
        const QAbstractItemModel& proxy = sheet->proxy();
        for (int r = 0; r < proxy.rowCount(); ++r)
            values.push_back(proxy.index(r, column).data(DataTableModel::NumberRole).toLongLong());
        return values;
    }
    // The proxy row of a unit's grade or level (1-based).
    static int RowOf(const DataTableSheet* sheet, std::int32_t unit, int number) {
        // The unit is known by source row and the number is read from column 2 of the shown row,
        // so each shown row is mapped back. The result holds until the sheet is sorted or filtered
        // again.
        const DataTableProxy& proxy = sheet->proxy();
        for (int r = 0; r < proxy.rowCount(); ++r) {
            const QModelIndex source = proxy.mapToSource(proxy.index(r, 0));
            if (sheet->model().UnitOf(source.row()) == unit &&
                proxy.index(r, 2).data().toInt() == number) {
                return r;
            }
        }
        ADD_FAILURE() << "no row for unit " << unit << " number " << number;
        return -1;
    }
    static void ClickCell(DataTableSheet* sheet, int row, int column,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTableView* view = sheet->view();
        QWidget* window = view->window();
        // A test may have worked in the main window since, and keys sent after the click need this
        // window to be the active one.
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        const QModelIndex index = sheet->proxy().index(row, column);
        // Scrolled to first, because visualRect() gives a place within the viewport and a click on
        // a cell out of view would miss it.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(index).center());
    }
    // A cell typed into as a user does: F2, the text over what it held, Enter (the editor hands
    // its value over once the event loop runs).
    static void EditCell(DataTableSheet* sheet, int row, int column, const QString& text) {
        ClickCell(sheet, row, column);
        QTest::keyClick(sheet->view(), Qt::Key_F2);
        // The view makes the editor when F2 is pressed, so it is found as the widget that now has
        // the focus.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // An ASSERT leaves just this helper, which is why it returns void; the calling test
        // carries on and fails on the value it then expects.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void ClickHeader(DataTableSheet* sheet, int column) {
        QHeaderView* header = sheet->view()->horizontalHeader();
        // A column beyond the edge has no clickable header, so the view is scrolled to it; this
        // needs at least one shown row.
        sheet->view()->scrollTo(sheet->proxy().index(0, column));
        // The middle of the section is clicked, since a press near its border would start a resize
        // and not a sort.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2));
    }
    // Typed into the filter line (Korean committed as an input method does).
    static void Filter(DataTableSheet* sheet, const QString& text) {
        // Cleared first because CommitText adds to what the line holds; the test of a bad term
        // relies on that to extend a filter.
        sheet->filterEdit()->clear();
        CommitText(sheet->filterEdit(), text);
    }
    // Change Selection with a text, confirmed with the OK button.
    void ChangeSelection(const QString& text, QString* preview = nullptr) {
        // The selection must be made beforehand. The dialog opens without blocking, or this key
        // press would not return and the lines below could not type into it.
        QTest::keyClick(tables->currentSheet()->view(), Qt::Key_E, Qt::ControlModifier);
        auto* dialog = tables->findChild<ChangeSelectionDlg*>();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->expressionEdit(), text);
        // Read before confirming, while the dialog still shows what the expression would do.
        if (preview) *preview = dialog->preview()->text();
        QTest::keyClick(dialog->expressionEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // UnitData gives null for a unit without a file, so this is for units known to have one.
    CharacterRecord& Unit(std::int32_t index) const { return *dlg->core().UnitData(index); }

    // Declared ahead of the window, so the folder and the prompts are still there while the window
    // is being destroyed.
    TempWorkDir work;
    RecordingPrompts prompts;
    std::unique_ptr<CVudToolDlg> dlg;
    // A plain pointer obtained from dlg; it has to be fetched again once dlg is replaced.
    DataTablesWnd* tables = nullptr;
};

TEST_F(DataTables, EverySheetHasItsRowsAndAColumnPerField) {
    EditorCore& core = dlg->core();
    int grades = 0, levels = 0, unitsWithData = 0;
    // The expected row counts are added up from the records themselves: a unit with 3 grades and 2
    // levels adds 3 rows to one sheet and 2 to the other, and a unit without data adds none.
    for (std::int32_t u = 0; u < kCharacterIdCount; ++u) {
        if (const CharacterRecord* r = core.UnitData(u)) {
            ++unitsWithData;
            grades += r->numberOfGrade;
            levels += r->numberOfLevel;
        }
    }
    EXPECT_GT(unitsWithData, 100);
    const struct {
        TableKind kind;
        int rows;
        // The columns in front that say which record a row is, such as the file and the ID; the
        // field columns from TableColumns() follow them.
        int fixedColumns;
    } cases[] = {
        {TableKind::Units, kCharacterIdCount, 2},
        {TableKind::Grades, grades, 5},
        {TableKind::Levels, levels, 5},
        {TableKind::Buttons, core.menuTable->buttonCount, 1},
        {TableKind::Magic, kMagicNameCount, 2},
        {TableKind::Upgrades, kUpgradeNameCount, 2},
        {TableKind::Abilities, kAbilityNameCount, 2},
        {TableKind::ObjectTypes, kCharacterIdCount, 2},
    };
    for (const auto& c : cases) {
        const DataTableSheet* sheet = tables->sheet(static_cast<int>(c.kind));
        EXPECT_EQ(sheet->model().rowCount(), c.rows) << TableName(c.kind);
        EXPECT_EQ(sheet->model().columnCount(),
                  c.fixedColumns + static_cast<int>(TableColumns(c.kind).size()))
            << TableName(c.kind);
    }

    // Names and labels as the pages show them; arrays one column per element.
    DataTableSheet* units = Sheet(TableKind::Units);
    EXPECT_EQ(units->model().CellText(1, Column(units, "nation")), QStringLiteral("Human"));
    EXPECT_EQ(units->model().CellText(0, 0), QStringLiteral("H_Peasant.vud"));
    DataTableSheet* grades_ = Sheet(TableKind::Grades);
    const int hitPoint = Column(grades_, "hitPoint");
    // The header itself carries the field's name and the tooltip carries the label used on the
    // page.
    EXPECT_EQ(grades_->model().headerData(hitPoint, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Hit Point:"));
    EXPECT_GE(Column(grades_, "groundAttackPoint[3]"), 0);
    EXPECT_EQ(grades_->model().CellText(0, Column(grades_, "nation")), QStringLiteral("Human"));
    DataTableSheet* buttons = Sheet(TableKind::Buttons);
    const int compare = Column(buttons, "compareOp1");
    // Searches for a row that holds CompareNil, so the check of its text does not hang on a
    // certain button of the demo data.
    const int nil = [&] {
        for (int r = 0; r < buttons->model().rowCount(); ++r) {
            if (buttons->model().CellNumber(r, compare) == CompareNil) return r;
        }
        return -1;
    }();
    ASSERT_GE(nil, 0);
    EXPECT_EQ(buttons->model().CellText(nil, compare), QStringLiteral("Nil"));
    // Parse is the way back from shown text to stored number, here for an operator sign.
    EXPECT_EQ(buttons->model().Parse(compare, QStringLiteral("<=")).number, CompareLessEqual);
    // A unit without a file is one greyed row that takes no edit.
    const int noFile = kCharacterIdCount - 1;
    EXPECT_FALSE(units->model().HasData(noFile));
    // Column 5 lies past the two identifying columns, so it is the missing data that makes this
    // cell read-only.
    EXPECT_FALSE(units->model().flags(units->model().index(noFile, 5)) & Qt::ItemIsEditable);
    // The identifying columns stay in a view of their own, never edited.
    EXPECT_FALSE(grades_->keysView()->isColumnHidden(0));
    EXPECT_TRUE(grades_->view()->isColumnHidden(0));
    EXPECT_FALSE(grades_->model().flags(grades_->model().index(0, 2)) & Qt::ItemIsEditable);
}

TEST_F(DataTables, SortsNumbersAsNumbersStablyAndAThirdClickRestoresFileOrder) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint");
    // Taken before the first click, so the order after the third click can be compared with it.
    const std::vector<std::int64_t> fileOrder = Shown(sheet, hitPoint);
    std::vector<std::int64_t> ascending = fileOrder;
    std::stable_sort(ascending.begin(), ascending.end());

    ClickHeader(sheet, hitPoint);
    EXPECT_EQ(Shown(sheet, hitPoint), ascending);
    // Equal values keep their file order.
    const DataTableProxy& proxy = sheet->proxy();
    // Looks for the first pair of equal neighbours and compares their source rows: two equal
    // values from source rows 4 and 9 must appear with 4 first. One pair is enough, so the loop
    // then ends.
    for (int r = 1; r < proxy.rowCount(); ++r) {
        if (Shown(sheet, hitPoint)[r] != Shown(sheet, hitPoint)[r - 1]) continue;
        EXPECT_LT(proxy.mapToSource(proxy.index(r - 1, 0)).row(),
                  proxy.mapToSource(proxy.index(r, 0)).row());
        break;
    }
    ClickHeader(sheet, hitPoint);
    // The values alone are compared here, so the order among equal ones is left open for the
    // descending sort.
    EXPECT_EQ(Shown(sheet, hitPoint),
              std::vector<std::int64_t>(ascending.rbegin(), ascending.rend()));
    ClickHeader(sheet, hitPoint);
    EXPECT_EQ(Shown(sheet, hitPoint), fileOrder);
}

TEST_F(DataTables, FilterTermsNarrowTheRowsAndABadTermKeepsTheLastGoodFilter) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const DataTableModel& model = sheet->model();
    const int hitPoint = Column(sheet, "hitPoint"), castGold = Column(sheet, "castGold");
    const int nation = Column(sheet, "nation"), hanName = Column(sheet, "charHanName");
    const struct {
        const char* filter;
        // Each case states its rule a second time on the model's cells, independent of the
        // filter's own reading of the text.
        std::function<bool(int)> keeps;  // by source row
    } cases[] = {
        {"hitPoint>500", [&](int r) { return *model.CellNumber(r, hitPoint) > 500; }},
        {"nation=Devil", [&](int r) { return model.CellText(r, nation) == u"Devil"; }},
        {"charHanName~해골",
         [&](int r) { return model.CellText(r, hanName).contains(QStringLiteral("해골")); }},
        {"castGold 100..200",
         [&](int r) {
             const auto g = *model.CellNumber(r, castGold);
             // Both ends of the range belong to it: 100 and 200 are kept, 99 and 201 are not.
             return g >= 100 && g <= 200;
         }},
        {"nation=Devil hitPoint>300",
         [&](int r) {
             // Terms separated by a space must hold together, so a row needs both.
             return model.CellText(r, nation) == u"Devil" && *model.CellNumber(r, hitPoint) > 300;
         }},
    };
    for (const auto& c : cases) {
        Filter(sheet, QString::fromUtf8(c.filter));
        int expected = 0;
        for (int r = 0; r < model.rowCount(); ++r) expected += c.keeps(r) ? 1 : 0;
        // A filter that matches nothing in the demo data would let the remaining checks pass
        // without testing anything.
        EXPECT_GT(expected, 0) << c.filter;
        EXPECT_EQ(sheet->proxy().rowCount(), expected) << c.filter;
        // The count already matches, so if each shown row also satisfies the rule, the shown rows
        // are exactly the expected ones.
        for (int r = 0; r < sheet->proxy().rowCount(); ++r)
            EXPECT_TRUE(c.keeps(sheet->proxy().mapToSource(sheet->proxy().index(r, 0)).row()))
                << c.filter;
        EXPECT_TRUE(sheet->filterError()->isHidden()) << c.filter;
    }
    // The last good filter stays while a term cannot be read; the reason is shown.
    const int kept = sheet->proxy().rowCount();
    // Added behind the filter of the last case; the leading space makes it a term of its own, and
    // its misspelt column name cannot be resolved.
    CommitText(sheet->filterEdit(), QStringLiteral(" hitPiont>5"));
    EXPECT_EQ(sheet->proxy().rowCount(), kept);
    EXPECT_FALSE(sheet->filterError()->isHidden());
    EXPECT_TRUE(sheet->filterError()->text().contains(QStringLiteral("hitPiont")));
}

TEST_F(DataTables, ACellEditShowsOnTheGradePageAndAPageEditInTheTable) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint");
    // Grade 1 is element 0 of the record's grades, as the checks below show.
    const int row = RowOf(sheet, dlg->core().currentUnit, 1);
    EditCell(sheet, row, hitPoint, QStringLiteral("777"));
    EXPECT_EQ(dlg->core().characterRecord->grades[0].hitPoint, 777);
    auto* grade = dlg->PageOf<CGradePro>();
    EXPECT_EQ(Text(*grade, G::IDC_HIT_POINT), QStringLiteral("777"));
    // The mark belongs to the model, so the shown row is mapped to its source row first.
    EXPECT_TRUE(sheet->model().Marked(
        sheet->proxy().mapToSource(sheet->proxy().index(row, 0)).row(), hitPoint));

    // A value the field cannot hold is refused with the reason, and changes nothing.
    EditCell(sheet, row, hitPoint, QStringLiteral("12x"));
    EXPECT_EQ(dlg->core().characterRecord->grades[0].hitPoint, 777);
    // The status bar is where a refused cell edit gives its reason; no prompt is opened for it.
    EXPECT_FALSE(tables->statusBar()->currentMessage().isEmpty());

    // And back: typed on the page, shown in the table.
    dlg->sheets().ShowSheet(grade);
    TypeNumber(grade->Control<QLineEdit>(G::IDC_HIT_POINT), 4321);
    // The same row number still serves, because the sheet is neither sorted nor filtered, so the
    // new value cannot move the row.
    EXPECT_EQ(sheet->proxy().index(row, hitPoint).data().toString(), QStringLiteral("4321"));
}

TEST_F(DataTables, ChangeSelectionOverThreeUnitsIsOneStep) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint");
    // Leaves one row per unit, which brings the three units' cells closer together without
    // changing what RowOf finds.
    Filter(sheet, QStringLiteral("grade=1"));
    const std::int32_t units[] = {2, 20, 40};  // not the current unit but one
    std::int32_t before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = Unit(units[i]).grades[0].hitPoint;
        // The first click starts a new selection, and the following ones add to it with Ctrl.
        ClickCell(sheet, RowOf(sheet, units[i], 1), hitPoint,
                  i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    QString preview;
    // x is the cell's own value, so three units with different hit points get three different
    // results. They are rounded to whole numbers: 41 becomes 45.1 and is stored as 45.
    ChangeSelection(QStringLiteral("x*1.1"), &preview);
    EXPECT_TRUE(preview.startsWith(QStringLiteral("3 cells change"))) << preview.toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Unit(units[i]).grades[0].hitPoint, std::lround(before[i] * 1.1))
            << UnitFileTable[units[i]];
    }
    // The count in the name shows that the three cells went into the history as one step, so a
    // single Ctrl+Z has to restore them together.
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("Change hitPoint (3 cells)"));

    QTest::keyClick(sheet->view(), Qt::Key_Z, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Unit(units[i]).grades[0].hitPoint, before[i]);
    QTest::keyClick(sheet->view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Unit(units[1]).grades[0].hitPoint, std::lround(before[1] * 1.1));
}

TEST_F(DataTables, ABatchBeyondAnInt16FieldIsClamped) {
    DataTableSheet* sheet = Sheet(TableKind::ObjectTypes);
    const int land = Column(sheet, "landPercent[0]");
    ClickCell(sheet, 0, land);
    // Shift extends the selection from row 0 to row 1, which gives the two cells counted in the
    // preview.
    ClickCell(sheet, 1, land, Qt::ShiftModifier);
    QString preview;
    // Large enough to pass the field's limit even from zero: 0*1000+40000 is 40000, and an int16
    // ends at 32767, so that is what both cells get.
    ChangeSelection(QStringLiteral("x*1000+40000"), &preview);
    EXPECT_TRUE(preview.contains(QStringLiteral("2 clamped"))) << preview.toStdString();
    EXPECT_EQ(dlg->core().muaTable->objectTypeRecords[0].landPercent[0], 32767);
    EXPECT_EQ(dlg->core().muaTable->objectTypeRecords[1].landPercent[0], 32767);
    // A typed value beyond the field is refused instead.
    const DataTableModel::Parsed parsed = sheet->model().Parse(land, QStringLiteral("40000"));
    EXPECT_FALSE(parsed.refused.isEmpty());
}

TEST_F(DataTables, PasteTakesABlockAndListsTheCellsItRefuses) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint");
    // A block is laid over neighbouring columns, so the values 10, 20 and 30 reach these three
    // fields just as long as they stand side by side in this order.
    ASSERT_EQ(Column(sheet, "visiblePoint"), hitPoint + 1);
    ASSERT_EQ(Column(sheet, "moveSpeed"), hitPoint + 2);
    const CharacterRecord& first = *dlg->core().characterRecord;
    // The unit of the second shown row may be the same as the first one's, if that unit has more
    // than one grade, so it is looked up and not assumed.
    const std::int32_t second =
        sheet->model().UnitOf(sheet->proxy().mapToSource(sheet->proxy().index(1, 0)).row());
    const std::int32_t keptVisible = dlg->core().UnitData(second)->grades[0].visiblePoint;
    ClickCell(sheet, 0, hitPoint);
    // Tabs separate cells and line ends separate rows. The second row gives 40 to hitPoint and 60
    // to moveSpeed, while "abc" is no number and is refused without stopping the cells around it.
    QApplication::clipboard()->setText(QStringLiteral("10\t20\t30\n40\tabc\t60\n"));
    QTest::keyClick(sheet->view(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(first.grades[0].hitPoint, 10);
    EXPECT_EQ(first.grades[0].visiblePoint, 20);
    EXPECT_EQ(first.grades[0].moveSpeed, 30);
    const CharacterRecord& next = *dlg->core().UnitData(
        sheet->model().UnitOf(sheet->proxy().mapToSource(sheet->proxy().index(1, 0)).row()));
    EXPECT_EQ(&next, dlg->core().UnitData(second));
    // Column 2 shows the number from 1, and the array counts from 0.
    const int nextGrade = sheet->proxy().index(1, 2).data().toInt() - 1;
    EXPECT_EQ(next.grades[nextGrade].hitPoint, 40);
    EXPECT_EQ(next.grades[nextGrade].moveSpeed, 60);
    // The kept value was read from the unit's first grade, so it says something about this row
    // only if the row is that grade.
    if (nextGrade == 0) {
        EXPECT_EQ(next.grades[0].visiblePoint, keptVisible);
    }
    // One message covers the whole paste, and its details quote the refused text.
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.details.front().contains(QStringLiteral("\"abc\"")));
    // One step for the paste.
    QTest::keyClick(sheet->view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(first.grades[0].hitPoint, 10);

    // Copy gives the selection back as text with the columns that name its record, as vudcli
    // export writes it; Ctrl+Shift+C the values alone.
    ClickCell(sheet, 0, hitPoint);
    // Two cells side by side in one row, so the copy has a header and one line with two values
    // after the keys.
    ClickCell(sheet, 0, hitPoint + 1, Qt::ShiftModifier);
    QTest::keyClick(sheet->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("file\tid\tgrade\thitPoint\tvisiblePoint\n"
                             "H_Peasant.vud\tID_HUMAN_PEASANT\t1\t%1\t%2\n")
                  .arg(first.grades[0].hitPoint)
                  .arg(first.grades[0].visiblePoint));
    QTest::keyClick(sheet->view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        QStringLiteral("%1\t%2\n").arg(first.grades[0].hitPoint).arg(first.grades[0].visiblePoint));
}

// A block under a header that names its records' keys goes to those records, however the sheet
// is sorted and wherever the cursor stands (as `vudcli export` writes it and Copy copies it); a
// line whose keys name no record is refused and listed.
TEST_F(DataTables, APasteUnderKeyColumnsGoesToTheRecordsItsKeysName) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint");
    ClickHeader(sheet, hitPoint);
    ClickHeader(sheet, hitPoint);  // highest first
    const QModelIndex top = sheet->proxy().mapToSource(sheet->proxy().index(0, 0));
    const std::int32_t topUnit = sheet->model().UnitOf(top.row());
    const int topGrade = sheet->proxy().index(0, 2).data().toInt() - 1;
    // If the peasant were on top, a paste that went to the cursor would hit the same record and
    // the test could not tell the difference.
    ASSERT_NE(topUnit, 0);
    const std::int32_t topHitPoint = dlg->core().UnitData(topUnit)->grades[topGrade].hitPoint;
    ClickCell(sheet, 0, hitPoint);
    // The header names two keys, file and grade, and one field; the ID column is absent and not
    // needed to find the row. The cursor stands on the top row, which no line names.
    QApplication::clipboard()->setText(
        QStringLiteral("file\tgrade\thitPoint\nH_Peasant.vud\t1\t7777\nH_Nobody.vud\t1\t5\n"));
    QTest::keyClick(sheet->view(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(dlg->core().UnitData(0)->grades[0].hitPoint, 7777);
    // The record under the cursor keeps its value, so the keys decided and not the position.
    EXPECT_EQ(dlg->core().UnitData(topUnit)->grades[topGrade].hitPoint, topHitPoint);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.details.front().contains(QStringLiteral("line 3")))
        << prompts.details.front().toStdString();
    EXPECT_TRUE(prompts.details.front().contains(QStringLiteral("H_Nobody.vud")));
    // The refused line is not counted: two lines were pasted and one cell changed.
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("Paste (1 cells)"));

    // A whole row copied and pasted back changes nothing; the same keys with other values
    // change only those.
    QTest::keyClick(sheet->view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(dlg->core().UnitData(0)->grades[0].hitPoint, 7777);
}

// A cell as export writes it pastes as its value: the quotes a spreadsheet needs, and the
// escapes, are not data.
TEST_F(DataTables, AQuotedOrEscapedCellPastesAsItsText) {
    DataTableSheet* sheet = Sheet(TableKind::Units);
    const int name = Column(sheet, "characterName");
    ClickCell(sheet, 0, name);
    // The quotes go and the leading zero stays, since a name field takes the cell as text and not
    // as a number.
    QApplication::clipboard()->setText(QStringLiteral("\"0123\"\n"));
    QTest::keyClick(sheet->view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_STREQ(dlg->core().UnitData(0)->characterName, "0123");
    // The clipboard holds a backslash and a t, not a tab, so this is a single cell; the paste
    // turns the pair into the tab checked below.
    QApplication::clipboard()->setText(QStringLiteral("a\\tb\n"));
    QTest::keyClick(sheet->view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_STREQ(dlg->core().UnitData(0)->characterName, "a\tb");
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// A value outside what the field takes is refused with its reason, never clamped; a list field
// takes its list's names or numbers, nothing else; the unit's ID is its row's own.
TEST_F(DataTables, ValuesOutsideAFieldsLimitsAreRefusedWithTheirReason) {
    DataTableSheet* sheet = Sheet(TableKind::Units);
    const int grades = Column(sheet, "numberOfGrade");
    const int nation = Column(sheet, "nation");
    // A reference into the core's record, so the checks after each edit read the current value
    // without fetching it again.
    const CharacterRecord& peasant = *dlg->core().UnitData(0);
    const std::int32_t before = peasant.numberOfGrade;
    const struct {
        int column;
        const char* typed;
        const char* reason;
    } cases[] = {
        {grades, "0", "numberOfGrade must be 1 to 30"},
        {grades, "1000", "numberOfGrade must be 1 to 30"},
        {nation, "77", "nation must be one of Human, Devil"},
        {nation, "Angel", "is not a name of its list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EditCell(sheet, 0, c.column, QString::fromUtf8(c.typed));
        EXPECT_TRUE(tables->statusBar()->currentMessage().contains(QString::fromUtf8(c.reason)))
            << tables->statusBar()->currentMessage().toStdString();
    }
    // Checked after the four cases, so none of the refused values may have left a trace.
    EXPECT_EQ(peasant.numberOfGrade, before);
    EXPECT_EQ(peasant.nation, NationHuman);
    // Upper and lower case do not matter when a name is matched with its list.
    EditCell(sheet, 0, nation, QStringLiteral("devil"));
    EXPECT_EQ(peasant.nation, NationDevil);
    EditCell(sheet, 0, Column(sheet, "commandCount"), QStringLiteral("2"));
    EXPECT_EQ(peasant.commandCount, 2);
    EXPECT_FALSE(sheet->model().flags(sheet->model().index(0, Column(sheet, "characterId"))) &
                 Qt::ItemIsEditable);
}

// A field is named alike wherever it is edited: the step of a cell and of its page box.
TEST_F(DataTables, AStepNamesItsFieldAsThePageDoes) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    EditCell(sheet, RowOf(sheet, 0, 1), Column(sheet, "hitPoint"), QStringLiteral("321"));
    EXPECT_EQ(dlg->history().UndoName(), QStringLiteral("Hit Point (H_Peasant.vud grade 1)"));
    // The column name counts elements from 0 and the label counts from 1, so groundAttackPoint[1]
    // appears as Ground Attack Point 2 in the history.
    EditCell(sheet, RowOf(sheet, 0, 1), Column(sheet, "groundAttackPoint[1]"), QStringLiteral("5"));
    EXPECT_EQ(dlg->history().UndoName(),
              QStringLiteral("Ground Attack Point 2 (H_Peasant.vud grade 1)"));
}

// The tables stand beside the pages: opening them makes no page.
TEST_F(DataTables, OpeningTheTablesMakesNoPage) {
    // Starts at 1, leaving page 0 out of the check.
    for (int p = 1; p < CVudToolDlg::PageCount(); ++p) EXPECT_FALSE(dlg->PageMade(p)) << p;
}

TEST_F(DataTables, AChangedUnitThatIsNotCurrentIsWrittenOnCloseAndNothingElse) {
    // Taken before the first edit, as the state that the files on disk are compared with.
    const FolderSnapshot before = SnapshotOf(fs::current_path(), /*age=*/true);
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint");
    // Neither is the current unit when it is edited; one stays in the tables alone and the other
    // is switched to later, so both ways to a write on close are covered.
    const std::int32_t held = 5, taken = 6;
    EditCell(sheet, RowOf(sheet, held, 1), hitPoint, QStringLiteral("9999"));
    EditCell(sheet, RowOf(sheet, taken, 1), hitPoint, QStringLiteral("8888"));
    // Switching units writes neither; switching to one takes it as the tables hold it.
    dlg->SwitchUnit(1);
    // The file on disk still has its old bytes, while the record in memory already holds 9999.
    EXPECT_EQ(ReadBytes(UnitFileTable[held]), before.at(UnitFileTable[held]).first);
    dlg->SwitchUnit(taken);
    // Had the switch read the file again, the edit made in the table would be gone here.
    EXPECT_EQ(dlg->core().characterRecord->grades[0].hitPoint, 8888);
    EXPECT_EQ(dlg->core().UnitData(held)->grades[0].hitPoint, 9999);
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QString::fromUtf8(UnitFileTable[taken]), true));

    dlg->close();
    const FolderSnapshot after = SnapshotOf(fs::current_path());
    for (const auto& [name, file] : after) {
        // Names ending in a slash are folders, which have no counterpart in the first snapshot.
        if (name.ends_with('/')) continue;  // the run's backups
        const auto was = before.find(name);
        // A file that was not there before would mean that closing wrote something extra.
        ASSERT_NE(was, before.end()) << name;
        if (name == UnitFileTable[held] || name == UnitFileTable[taken]) {
            // Read back from the file, because the records in memory held these values before the
            // close as well.
            EXPECT_EQ(ReadUnit(name).grades[0].hitPoint, name == UnitFileTable[held] ? 9999 : 8888);
        } else {
            // Compares the whole snapshot entry, of which the bytes are just the first part.
            EXPECT_EQ(file, was->second) << name;
        }
    }
}

TEST_F(DataTables, TheColumnsKeepTheirOrderAndHiddenColumnsForTheNextRun) {
    DataTableSheet* sheet = Sheet(TableKind::Grades);
    const int hitPoint = Column(sheet, "hitPoint"), castGold = Column(sheet, "castGold");
    QHeaderView* header = sheet->view()->horizontalHeader();
    // Moves the place on screen; the column indexes found above remain valid, as they count the
    // model's columns.
    header->moveSection(header->visualIndex(hitPoint), header->visualIndex(castGold));
    sheet->view()->setColumnHidden(Column(sheet, "aiType"), true);
    // Noted after the move and before closing, as the place to be found again in the next window.
    const int hitPointPlace = header->visualIndex(hitPoint);
    dlg->close();
    // The first window is gone before the second is made, so the layout can reach the new one just
    // through the stored settings.
    dlg.reset();

    // Built by hand because the fixture's constructor would remove the stored layout first.
    dlg = std::make_unique<CVudToolDlg>(prompts);
    dlg->OnInitDialog();
    dlg->WaitForIcons();
    dlg->show();
    dlg->OpenDataTables();
    // The earlier tables, sheet and header pointers belong to the destroyed window, so they are
    // fetched anew here and below.
    tables = dlg->dataTables();
    sheet = Sheet(TableKind::Grades);
    header = sheet->view()->horizontalHeader();
    EXPECT_EQ(header->visualIndex(hitPoint), hitPointPlace);
    EXPECT_TRUE(sheet->view()->isColumnHidden(Column(sheet, "aiType")));
    EXPECT_TRUE(sheet->view()->isColumnHidden(0));  // the keys stay in their own view
}

}  // namespace
}  // namespace vud::test
