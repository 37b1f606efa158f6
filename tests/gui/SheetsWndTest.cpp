// The sheet tab strip on real widgets: layout of the parent, tab geometry, scrolling, hit testing,
// sheet switching and drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <memory>
#include <vector>

#include "sheets/ControlId.h"
#include "sheets/SheetEvents.h"
#include "sheets/SheetsDialog.h"

namespace vud::test {
namespace {

// Builds a real dialog with a tab strip and sheet widgets, drives it with simulated clicks and
// keys, and checks geometry, visibility and pixels against arithmetic worked out in the tests. The
// fixture lays out five sheets and two buttons once; its helpers turn tab positions into strip
// coordinates, click there and let posted events run before a result is read. Expected sizes
// derive from the style's scroll bar extent and the tab font's metrics, so they hold whatever
// style or font is installed. Tests that need another set of children, or another order of
// destruction, build their own dialog instead of using the fixture.
const QColor kBack(212, 208, 200);

// Counts the sheet-shown events a widget receives.
class ShownCounter : public QObject {
public:
    // Only goes up; tests compare it with a running total and never reset it.
    int count = 0;

protected:
    // Looks at the event and returns false, so the sheet still receives it and behaves as it would
    // without the counter.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == vud::kSheetShownEvent) ++count;
        return false;
    }
};

// A parent that counts the size changes its own handling gets to see.
class CountingDialog : public QDialog {
public:
    int resizeEvents = 0;

protected:
    // Counts first, then lets the dialog do its usual work. A size change that is consumed before
    // it gets here leaves the count alone, and that is what the layout test looks for.
    void resizeEvent(QResizeEvent* e) override {
        ++resizeEvents;
        QDialog::resizeEvent(e);
    }
};

// Runs the events already waiting in the queue, such as posted notices and repaints. Results that
// depend on those are read only after this call.
void Settle() {
    QCoreApplication::processEvents();
}

// Asks the same widget style that draws the dialog, because the extent differs between styles and
// the strip's height, arrows and font size are all expressed in it.
int ScrollBarExtent(QWidget* w) {
    return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
}

// Lists the names in the order of the tabs, so a comparison with a vector checks both which
// children became tabs and their sequence.
std::vector<QString> TabNames(CSheetsWnd& strip) {
    std::vector<QString> names;
    for (const auto& t : strip.Tabs()) names.push_back(strip.GetSheetName(t.sheet));
    return names;
}

// A dialog set up the way the main window does it: an OK button (ID 1), the strip, the sheets as
// hidden children with a Cancel button (ID 2) among them, the first sheet shown, then the dialog.
class SheetsTest : public ::testing::Test {
protected:
    // The order of creation matters: tabs follow the order of the dialog's children, and the
    // Cancel button is put between sheets to show that skipping it leaves no gap in the tab row.
    // Index i in the sheets vector is therefore also index i in Tabs().
    void SetUp() override {
        okButton = new QPushButton(QStringLiteral("OK"), &dlg);
        vud::SetControlId(okButton, 1);
        okButton->setGeometry(500, 10, 80, 20);
        // The strip exists before any sheet does, so each sheet reaches it as a child added later.
        ASSERT_TRUE(strip.CreateStrip(&dlg, kBack));
        AddSheet(QStringLiteral("Common"));
        AddSheet(QStringLiteral("Grade"));
        cancelButton = new QPushButton(QStringLiteral("Cancel"), &dlg);
        vud::SetControlId(cancelButton, 2);
        cancelButton->setGeometry(500, 40, 80, 20);
        AddSheet(QStringLiteral("Level"));
        // A sheet without a title; its tab is expected to read "Sheet".
        AddSheet(QString());
        AddSheet(QStringLiteral("Object Type"));
        // Done before the dialog is shown. The other sheets stay hidden, so exactly one sheet is
        // visible from the start and Visible() holds in every test.
        strip.GetFirstSheet()->show();
        dlg.resize(600, 400);
        dlg.show();
        // Sizes and visibility are dependable only once the window is really on screen;
        // isVisible() is false for a child of a hidden dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        Settle();
        h = ScrollBarExtent(&dlg);
    }

    QWidget* AddSheet(const QString& title) {
        auto* w = new QWidget(&dlg);
        w->setWindowTitle(title);
        // An explicit hide is needed: Qt shows all children that were not hidden by hand when
        // their parent is shown, which would make every sheet visible at once.
        w->hide();
        // The vector only refers to the sheet; the dialog owns it. A test that deletes a sheet
        // must take it out of here first.
        sheets.push_back(w);
        return w;
    }

    // The one visible sheet; fails the test when there is not exactly one.
    QWidget* Visible() {
        QWidget* found = nullptr;
        int n = 0;
        for (QWidget* s : sheets) {
            if (s->isVisible()) {
                found = s;
                ++n;
            }
        }
        // Does not stop the test: with no visible sheet the caller gets null, with several the
        // last one, and the failure is recorded either way.
        EXPECT_EQ(n, 1);
        return found;
    }

    // One counter of sheet-shown notices per sheet.
    std::vector<std::unique_ptr<ShownCounter>> CountShownNotices() {
        std::vector<std::unique_ptr<ShownCounter>> counters;
        for (QWidget* s : sheets) {
            // Held by pointer because a QObject can't be moved; growing the vector leaves the
            // address given to the sheet valid. The caller must keep the vector for as long as it
            // wants to count. Qt drops a filter by itself when the filter object is destroyed.
            counters.push_back(std::make_unique<ShownCounter>());
            s->installEventFilter(counters.back().get());
        }
        return counters;
    }

    // Strip x of a position in tab geometry without scrolling.
    int StripX(int px) { return strip.TabArea().x() + strip.ScrollOffset() + px; }

    // Clicks at half height, where the y value plays no part in which tab is meant, and waits
    // until the sheet change has been carried out.
    void ClickStrip(int x) {
        QTest::mouseClick(strip.StripWindow(), Qt::LeftButton, {}, QPoint(x, h / 2));
        Settle();
    }

    void ClickArrow(bool right) {
        // The bar is two squares of side h: with h = 16 the left arrow is clicked at x = 8 and the
        // right one at x = 24.
        QTest::mouseClick(strip.ScrollBar(), Qt::LeftButton, {},
                          QPoint(right ? h + h / 2 : h / 2, h / 2));
        Settle();
    }

    CountingDialog dlg;  // outlives the strip, as the main window's members do
    CSheetsDialog strip;
    std::vector<QWidget*> sheets;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    int h = 0;
};

TEST_F(SheetsTest, StripTakesTheBottomBandAndSheetsTheRest) {
    ASSERT_GT(h, 0);
    // 4096 is the control ID under which the strip's window can be found among the parent's
    // children.
    EXPECT_EQ(vud::FindControl(&dlg, 4096), strip.StripWindow());
    EXPECT_EQ(strip.ScrollBar()->geometry(), QRect(0, 0, 2 * h, h));
    EXPECT_EQ(strip.TabFont().family(), QStringLiteral("Arial"));
    // Integer arithmetic, rounded down: h = 16 gives 128 / 10 = 12 pixels.
    EXPECT_EQ(strip.TabFont().pixelSize(), (h * 8) / 10);
    EXPECT_EQ(strip.TabFont().weight(), QFont::Light);

    // The buttons are children of the same dialog as the sheets, so their positions are noted here
    // to prove that the layout stretches sheets only.
    const QRect okGeometry = okButton->geometry();
    const QRect cancelGeometry = cancelButton->geometry();
    // The first size is the one the dialog was shown with.
    for (QSize size : {QSize(600, 400), QSize(321, 207), QSize(777, 345)}) {
        SCOPED_TRACE(size.width());
        // The first size is already in force, so the layout made when the dialog was shown is
        // checked as it stands, without a resize to help it.
        if (dlg.size() != size) {
            dlg.resize(size);
            Settle();
        }
        const int w = size.width();
        // For 600 by 400 and h = 16 the strip is at (0, 384) and 600 by 16, the tab area starts at
        // x = 34 and is 566 wide, and the sheets get 600 by 384.
        EXPECT_EQ(strip.StripWindow()->geometry(), QRect(0, size.height() - h, w, h));
        EXPECT_EQ(strip.TabArea(), QRect(2 * h + 2, 0, w - (2 * h + 2), h));
        // Hidden sheets are laid out as well, so switching to one later needs no resize.
        for (QWidget* s : sheets) EXPECT_EQ(s->geometry(), QRect(0, 0, w, size.height() - h));
        EXPECT_EQ(okButton->geometry(), okGeometry);
        EXPECT_EQ(cancelButton->geometry(), cancelGeometry);
    }
    // Two real size changes have happened, yet the dialog's own handler saw none: the layout takes
    // them before they arrive there.
    EXPECT_EQ(dlg.resizeEvents, 0);
}

TEST_F(SheetsTest, TabsInCreationOrderWithTrapezoidGeometry) {
    const std::vector<QString> names = {QStringLiteral("Common"), QStringLiteral("Grade"),
                                        QStringLiteral("Level"), QStringLiteral("Sheet"),
                                        QStringLiteral("Object Type")};
    EXPECT_EQ(TabNames(strip), names);

    // Measured with the strip's own font, so the expected widths are the ones the strip must have
    // used.
    const QFontMetrics fm(strip.TabFont());
    const auto tabs = strip.Tabs();
    ASSERT_EQ(tabs.size(), names.size());
    // The first label starts 6 pixels into the tab area, and each following one starts 14 pixels
    // after the end of the label before it. With a first label 40 wide the second starts at 6 + 40
    // + 14 = 60.
    int x0 = 6;
    for (size_t i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const int W = fm.horizontalAdvance(names[i]);
        EXPECT_EQ(tabs[i].sheet, sheets[i]);
        EXPECT_EQ(tabs[i].x0, x0);
        EXPECT_EQ(tabs[i].labelWidth, W);
        // The box adds 4 pixels on each side of the label, while the outline adds 10 at the top
        // and 4 at the bottom. Since labels are only 14 apart, the upper corners of neighbours
        // overlap by 6 pixels and their bottoms do not, hence the need for a drawing order.
        EXPECT_EQ(tabs[i].tabBox, QRect(x0 - 4, 0, W + 8, h));
        EXPECT_EQ(tabs[i].outline, QPolygon({QPoint(x0 - 10, 0), QPoint(x0 + W + 10, 0),
                                             QPoint(x0 + W + 4, h), QPoint(x0 - 4, h)}));
        x0 += W + 14;
    }
    // The sum of the steps W + 14; the starting margin of 6 is not part of it.
    EXPECT_EQ(strip.TotalTabWidth(), x0 - 6);
}

TEST_F(SheetsTest, ClicksHitTheLabelBoxWidenedBySixPixels) {
    const auto tabs = strip.Tabs();
    // The rightmost click must still land on the strip, or the cases for the last tab would prove
    // nothing.
    ASSERT_LT(StripX(tabs.back().x0 + tabs.back().labelWidth + 10), strip.StripWindow()->width());
    struct Case {
        const char* where;
        int dx;  // relative to the label box: x0 + dx, or x0 + W + dx when fromRight
        bool fromRight;
        int hitOffset;  // the tab hit, relative to this one, when hits
        bool hits;
    };
    // A tab is hit from x0 - 5 to x0 + W + 6. With x0 = 6 and W = 40 that is 1 to 52; the next tab
    // starts at 60 and is hit from 55, which leaves 53 and 54 belonging to neither.
    const Case cases[] = {
        {"left end of the hit range", -5, false, 0, true},
        {"just left of the hit range", -6, false, 0, false},
        {"right end of the hit range", 6, true, 0, true},
        {"two-pixel band, first", 7, true, 0, false},
        {"two-pixel band, second", 8, true, 0, false},
        {"next tab's hit range", 9, true, 1, true},
    };
    for (size_t i = 0; i < tabs.size(); ++i) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "tab " << i << ", " << c.where);
            const int px = tabs[i].x0 + c.dx + (c.fromRight ? tabs[i].labelWidth : 0);
            const size_t target = i + static_cast<size_t>(c.hitOffset);
            // The last tab has no right neighbour, so there the final case turns into a miss.
            const bool hits = c.hits && target < tabs.size();
            // Start from a sheet that neither this tab nor the next one is.
            for (QWidget* s : sheets) s->hide();
            // Two further on, round the end: for the last of five tabs this is sheet 1. A hit then
            // always changes the visible sheet, and a miss shows as no change.
            QWidget* before = sheets[(i + 2) % sheets.size()];
            before->show();
            ClickStrip(StripX(px));
            EXPECT_EQ(Visible(), hits ? sheets[target] : before);
        }
    }
}

TEST_F(SheetsTest, ClickShowsTheSheetPostsOnceAndHidesThePrevious) {
    const auto counters = CountShownNotices();
    // Qt's raise() moves a widget to the end of its parent's child list. Tabs follow that list, so
    // raising a sheet to show it would shuffle the tabs; comparing the order afterwards rules this
    // out.
    const QObjectList order = dlg.children();
    const QRect geometry = sheets[0]->geometry();
    const QRect levelTab = strip.Tabs()[2].tabBox;

    QTest::mouseClick(strip.StripWindow(), Qt::LeftButton, {},
                      QPoint(StripX(levelTab.center().x()), h / 2));
    // Read before any events are processed; after that a posted notice and a sent one could not be
    // told apart.
    EXPECT_EQ(counters[2]->count, 0) << "posted, not sent";
    Settle();
    EXPECT_EQ(Visible(), sheets[2]);
    EXPECT_EQ(strip.GetActiveSheet(), sheets[2]);
    for (size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(counters[i]->count, i == 2 ? 1 : 0);

    // The active tab again: nothing is posted, nothing changes.
    ClickStrip(StripX(levelTab.center().x()));
    EXPECT_EQ(Visible(), sheets[2]);
    EXPECT_EQ(counters[2]->count, 1);

    // Show flag only: no move, no resize, no change of order; the buttons are left alone.
    EXPECT_EQ(dlg.children(), order);
    for (QWidget* s : sheets) EXPECT_EQ(s->geometry(), geometry);
    EXPECT_TRUE(okButton->isVisible());
    EXPECT_TRUE(cancelButton->isVisible());
}

// Ctrl+Tab and Ctrl+PgDn go to the next sheet, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one,
// round from either end, exactly as a click on the tab does. The keyboard focus does not move
// into the sheet shown.
TEST_F(SheetsTest, PageKeysMoveToTheNextAndPreviousSheetLikeAClick) {
    auto* edit = new QLineEdit(QStringLiteral("typed"), sheets[0]);
    dlg.activateWindow();
    // Qt reports a focus widget only for the active window, and the keys below are sent according
    // to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    edit->setFocus();
    const auto counters = CountShownNotices();
    const QObjectList order = dlg.children();
    const QRect geometry = sheets[0]->geometry();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Keys go to whatever has the focus, as real typing does. Hiding a sheet can leave nothing
        // focused, and then the dialog gets them.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
        QTest::keyClick(target, key, modifiers);
        Settle();
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::size_t shown;
    } steps[] = {
        {Qt::Key_Tab, ctrl, 1},          {Qt::Key_PageDown, ctrl, 2}, {Qt::Key_Tab, ctrl, 3},
        {Qt::Key_Tab, ctrl, 4},          {Qt::Key_PageDown, ctrl, 0}, {Qt::Key_PageUp, ctrl, 4},
        {Qt::Key_Backtab, ctrlShift, 3}, {Qt::Key_Tab, ctrlShift, 2}, {Qt::Key_PageUp, ctrl, 1},
    };
    // Expected notices per sheet, added up over the steps. Comparing all sheets after each key
    // also catches a notice sent to the wrong sheet or sent twice.
    std::vector<int> posted(sheets.size(), 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        press(step.key, step.modifiers);
        ++posted[step.shown];
        EXPECT_EQ(Visible(), sheets[step.shown]);
        for (std::size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(counters[i]->count, posted[i]);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == nullptr || !sheets[step.shown]->isAncestorOf(focus))
            << "the focus stays out of the sheet shown";
    }
    EXPECT_EQ(dlg.children(), order);
    for (QWidget* s : sheets) EXPECT_EQ(s->geometry(), geometry);
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
}

// A sheet reached by the keys has its tab scrolled into view, also round from the first tab to
// the last and back.
TEST_F(SheetsTest, PageKeysScrollTheActiveTabIntoView) {
    // Leaves a tab area 80 pixels wide, too narrow for the row of five tabs.
    dlg.resize(2 * h + 2 + 80, 300);
    Settle();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Tab boxes are relative to the tab area and include scrolling, so visible means lying wholly
    // within 0 to 79. A box at 70 to 117 needs an offset of -48: -32 would still leave its right
    // edge at 85.
    auto tabVisible = [&](std::size_t index) {
        const CSheetsWnd::TabGeometry tab = strip.Tabs()[index];
        return tab.tabBox.left() >= 0 && tab.tabBox.right() < strip.TabArea().width();
    };
    // Makes sure the narrow dialog really hides the last tab; otherwise the test would pass
    // without any scrolling.
    ASSERT_FALSE(tabVisible(4));
    const struct {
        Qt::Key key;
        std::size_t shown;
    } steps[] = {{Qt::Key_PageUp, 4},   {Qt::Key_PageDown, 0}, {Qt::Key_PageDown, 1},
                 {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 4}};
    for (const auto& step : steps) {
        QTest::keyClick(&dlg, step.key, Qt::ControlModifier);
        Settle();
        // Stops at the first wrong sheet, since each step starts from the sheet the previous one
        // reached.
        ASSERT_EQ(Visible(), sheets[step.shown]);
        EXPECT_TRUE(tabVisible(step.shown)) << step.shown << " offset " << strip.ScrollOffset();
        EXPECT_LE(strip.ScrollOffset(), 0);
        // Scrolling into view uses the same grid as the arrows, so later arrow clicks can still
        // bring the row exactly back to 0.
        EXPECT_EQ(strip.ScrollOffset() % CSheetsWnd::kScrollStep, 0);
    }
}

TEST_F(SheetsTest, ArrowsMoveBySixteenWithinTheLimits) {
    const int total = strip.TotalTabWidth();
    ASSERT_GT(total, 32);
    ClickArrow(false);
    EXPECT_EQ(strip.ScrollOffset(), 0) << "the first tab never moves right of home";

    int expected = 0;
    // Three clicks or so more than can have an effect, to show that the arrow goes dead. With a
    // total of 100 the offset stops at -96, because -112 would pass -100.
    for (int i = 0; i < total / 16 + 3; ++i) {
        ClickArrow(true);
        if (expected - 16 > -total) expected -= 16;
        EXPECT_EQ(strip.ScrollOffset(), expected);
    }
    EXPECT_LT(-strip.ScrollOffset(), total);
    // One more step would have reached or passed the total, so scrolling did not give up early.
    EXPECT_GE(-strip.ScrollOffset() + 16, total) << "stops only at the limit";
    EXPECT_EQ(strip.Tabs()[0].x0, 6 + strip.ScrollOffset());

    while (strip.ScrollOffset() < 0) {
        const int before = strip.ScrollOffset();
        ClickArrow(false);
        // Fatal on purpose: if a click moved nothing, the loop would never end.
        ASSERT_EQ(strip.ScrollOffset(), before + 16);
    }
    ClickArrow(false);
    EXPECT_EQ(strip.ScrollOffset(), 0);
}

TEST(SheetsWnd, ScrollingStopsBeforeTheOffsetReachesTheTotalWidth) {
    QDialog dlg;
    CSheetsDialog strip;
    ASSERT_TRUE(strip.CreateStrip(&dlg, kBack));
    // One tab whose step is a multiple of 16, so that the limit itself is reachable.
    const QFontMetrics fm(strip.TabFont());
    QString title;
    do {
        // One letter at a time until the label width plus 14 divides by 16. The length limit ends
        // the search with a font that never gets there, and the assertion below then reports it.
        title += QLatin1Char('x');
    } while ((fm.horizontalAdvance(title) + 14) % 16 != 0 && title.size() < 64);
    const int total = fm.horizontalAdvance(title) + 14;
    ASSERT_EQ(total % 16, 0);
    (new QWidget(&dlg))->setWindowTitle(title);
    dlg.resize(600, 300);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    Settle();
    ASSERT_EQ(strip.TotalTabWidth(), total);

    const int h = ScrollBarExtent(&dlg);
    // Three clicks more than can move the row. With a total of 48, five clicks are made: two move
    // it to -32, and the others are refused because -48 equals the total.
    for (int i = 0; i < total / 16 + 2; ++i) {
        QTest::mouseClick(strip.ScrollBar(), Qt::LeftButton, {}, QPoint(h + h / 2, h / 2));
        Settle();
    }
    EXPECT_EQ(strip.ScrollOffset(), -(total - 16));
}

TEST_F(SheetsTest, ScrolledTabsAreHitWhereTheyAreDrawn) {
    ClickArrow(true);
    ClickArrow(true);
    ASSERT_EQ(strip.ScrollOffset(), -32);
    const auto tabs = strip.Tabs();  // drawn positions, scrolling applied

    // The last pixel that still hits Level. The x0 values here include the offset of -32, so only
    // the tab area's x is added.
    const QPoint level(strip.TabArea().x() + tabs[2].x0 + tabs[2].labelWidth + 6, h / 2);
    QTest::mouseClick(strip.StripWindow(), Qt::LeftButton, {}, level);
    Settle();
    EXPECT_EQ(Visible(), sheets[2]);

    // Left of the tab area lies scrolled-away Common; it cannot be hit there.
    const int gapX = 2 * h + 1;
    // Proves that only clipping at the tab area can prevent a hit: measured from Common's label
    // the point is at -1 - (6 - 32) = 25, inside its hit range if that range were not cut off.
    ASSERT_LT(gapX - strip.TabArea().x() - tabs[0].x0, tabs[0].labelWidth + 6);
    EXPECT_EQ(strip.SheetFromPoint(QPoint(gapX, h / 2)), nullptr);
    ClickStrip(gapX);
    EXPECT_EQ(Visible(), sheets[2]);
}

TEST_F(SheetsTest, ActiveTabIsWhiteAndOnTopOfItsNeighbours) {
    const auto tabs = strip.Tabs();
    const int left = strip.TabArea().x();
    // A point where Grade's top corner overlaps Common's, and one inside each tab beside its label.
    const QPoint overlap(left + tabs[1].x0 - 7, 2);
    // Two pixels left of the label, at half height: inside the outline but clear of text, so only
    // the fill colour is found there.
    const QPoint inCommon(left + tabs[0].x0 - 2, h / 2);
    const QPoint inGrade(left + tabs[1].x0 - 2, h / 2);
    const QPoint gradeTopEdge(left + tabs[1].x0 + tabs[1].labelWidth / 2, 0);

    struct Case {
        int active;
        QColor overlap, common, grade;
    };
    // The overlap takes the colour of whichever neighbour is active, so the active tab must be
    // painted after both. With Level active, neither is white.
    const Case cases[] = {
        {0, Qt::white, Qt::white, kBack},
        {1, Qt::white, kBack, Qt::white},
        {2, kBack, kBack, kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        ClickStrip(StripX(tabs[c.active].x0 + 1));
        ASSERT_EQ(Visible(), sheets[c.active]);
        // Renders the widget into an image directly, so other windows covering it on screen make
        // no difference.
        const QImage image = strip.StripWindow()->grab().toImage();
        EXPECT_EQ(image.pixelColor(overlap), c.overlap);
        EXPECT_EQ(image.pixelColor(inCommon), c.common);
        EXPECT_EQ(image.pixelColor(inGrade), c.grade);
        // The top edge keeps its black line in all three cases, including the one where Grade
        // itself is active.
        EXPECT_EQ(image.pixelColor(gradeTopEdge), QColor(Qt::black));
    }
}

TEST_F(SheetsTest, SheetsComingAndGoingRepaintTheStrip) {
    const int total = strip.TotalTabWidth();
    QWidget* upgrade = AddSheet(QStringLiteral("Upgrade"));
    Settle();
    const int step =
        QFontMetrics(strip.TabFont()).horizontalAdvance(QStringLiteral("Upgrade")) + 14;
    EXPECT_EQ(strip.TotalTabWidth(), total + step);
    // Taken out before the delete, so the vector never holds a dangling pointer. Deleting a child
    // also removes it from the dialog, and the total is back at its old value.
    sheets.pop_back();
    delete upgrade;
    Settle();
    EXPECT_EQ(strip.TotalTabWidth(), total);
}

TEST(SheetsWnd, WithoutSheetsOnlyTheBackgroundShows) {
    QDialog dlg;
    CSheetsDialog strip;
    ASSERT_TRUE(strip.CreateStrip(&dlg, kBack));
    dlg.resize(400, 300);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    Settle();
    EXPECT_EQ(strip.GetFirstSheet(), nullptr);
    EXPECT_EQ(strip.GetActiveSheet(), nullptr);
    EXPECT_EQ(strip.TotalTabWidth(), 0);

    const QImage image = strip.StripWindow()->grab().toImage();
    const QRect area = strip.TabArea();
    int other = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Adds 1 for each pixel of a different colour. Both loops include the last row and column
        // because QRect's right and bottom lie inside the rectangle.
        for (int x = area.left(); x <= area.right(); ++x) other += image.pixelColor(x, y) != kBack;
    }
    EXPECT_EQ(other, 0);

    const int h = ScrollBarExtent(&dlg);
    // With a total width of 0 even the first step to the right is beyond the limit, so both arrows
    // leave the offset at 0.
    for (QPoint arrow : {QPoint(h + h / 2, h / 2), QPoint(h / 2, h / 2)}) {
        QTest::mouseClick(strip.ScrollBar(), Qt::LeftButton, {}, arrow);
        EXPECT_EQ(strip.ScrollOffset(), 0);
    }
    QTest::mouseClick(strip.StripWindow(), Qt::LeftButton, {}, QPoint(area.x() + 10, h / 2));
    // Only the strip's window is there: neither the clicks nor the painting made another child.
    EXPECT_EQ(dlg.children().size(), 1);
}

TEST(SheetsWnd, OnlyTheDialogStripSkipsOkAndCancelAndNoStripTakesWindows) {
    QDialog dlg;
    // Created before the strip, to show that children already present are picked up too.
    vud::SetControlId(new QPushButton(&dlg), 1);
    CSheetsWnd plain;
    CSheetsDialog dialog;
    ASSERT_TRUE(plain.CreateStrip(&dlg, kBack));
    new QMenu(&dlg);  // a popup window of its own, not a child window
    (new QWidget(&dlg))->setWindowTitle(QStringLiteral("A"));
    vud::SetControlId(new QPushButton(&dlg), 2);
    QWidget* b = new QWidget(&dlg);
    b->setWindowTitle(QStringLiteral("B"));
    // An ID other than 1 and 2 does not keep a widget from being a sheet.
    vud::SetControlId(b, 3);

    // The plain strip takes both buttons as sheets, and having no title they read "Sheet". Its own
    // window and the menu are left out.
    const std::vector<QString> all = {QStringLiteral("Sheet"), QStringLiteral("A"),
                                      QStringLiteral("Sheet"), QStringLiteral("B")};
    EXPECT_EQ(TabNames(plain), all);

    // The dialog strip on a parent of its own with the same children.
    QDialog dlg2;
    vud::SetControlId(new QPushButton(&dlg2), 1);
    ASSERT_TRUE(dialog.CreateStrip(&dlg2, kBack));
    (new QWidget(&dlg2))->setWindowTitle(QStringLiteral("A"));
    vud::SetControlId(new QPushButton(&dlg2), 2);
    // A second button with ID 1: skipping goes by the ID of each child, not by the first match.
    vud::SetControlId(new QPushButton(&dlg2), 1);
    (new QWidget(&dlg2))->setWindowTitle(QStringLiteral("B"));
    const std::vector<QString> sheetsOnly = {QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(TabNames(dialog), sheetsOnly);
}

TEST(SheetsWnd, CreateStripRefusesWhatItCannotDo) {
    QDialog dlg;
    CSheetsDialog strip;
    EXPECT_FALSE(strip.CreateStrip(nullptr, kBack));
    ASSERT_TRUE(strip.CreateStrip(&dlg, kBack));
    // A strip is created once in its life; the repeated call fails and the existing window stays,
    // as the child count at the end shows.
    EXPECT_FALSE(strip.CreateStrip(&dlg, kBack));
    CSheetsDialog second;
    EXPECT_FALSE(second.CreateStrip(&dlg, kBack)) << "the parent already has a strip";
    // A refused call leaves nothing behind, neither a window in the object nor a child in the
    // dialog.
    EXPECT_EQ(second.StripWindow(), nullptr);
    EXPECT_EQ(dlg.children().size(), 1);
}

TEST(SheetsWnd, StripAndParentMayDieInEitherOrder) {
    {
        auto dlg = std::make_unique<QDialog>();
        CSheetsDialog strip;
        ASSERT_TRUE(strip.CreateStrip(dlg.get(), kBack));
        new QWidget(dlg.get());
        dlg->show();
        Settle();
        // The dialog deletes its children, the strip's window among them, while the strip object
        // lives on. It must then answer null instead of handing out dead pointers.
        dlg.reset();
        EXPECT_EQ(strip.StripWindow(), nullptr);
        EXPECT_EQ(strip.GetFirstSheet(), nullptr);
    }
    {
        QDialog dlg;
        QWidget* sheet = new QWidget(&dlg);
        auto strip = std::make_unique<CSheetsDialog>();
        ASSERT_TRUE(strip->CreateStrip(&dlg, kBack));
        dlg.show();
        Settle();
        // The reverse order: the strip takes its window with it and lets go of the dialog, which
        // carries on with its sheet.
        strip.reset();
        EXPECT_EQ(vud::FindControl(&dlg, 4096), nullptr);
        // Taken after the strip has gone, so any later change could only come from a layout still
        // attached to the dialog.
        const QRect before = sheet->geometry();
        dlg.resize(dlg.width() + 50, dlg.height() + 50);
        Settle();
        EXPECT_EQ(sheet->geometry(), before) << "no layout once the strip is gone";
    }
}

}  // namespace
}  // namespace vud::test
