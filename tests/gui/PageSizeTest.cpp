// The editor at every size: a page smaller than its template scrolls so that every control can be
// reached, nothing scrolls when the page fits, and the first window holds the largest template
// where the screen allows.
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <fstream>
#include <memory>
#include <sstream>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "core/GameNames.h"
#include "data/SpriteWriter.h"
#include "icons/GradeSelFaceView.h"
#include "pages/ButtonPro.h"
#include "pages/CommonPro.h"
#include "pages/GradePro.h"
#include "pages/ObjectTypeData.h"
#include "sheets/ControlId.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

class PageSize : public ::testing::Test {
protected:
    PageSize() {
        test::WriteUnit(UnitFileTable[0], MakeRecord(0, 1));
        std::vector<SpriteGroupImages> groups;
        for (int g = 0; g < 6; ++g) groups.push_back(SolidIcons(32, 32, {0x7C00, 0x03E0, 0x001F}));
        EXPECT_TRUE(SaveSpriteFile(kSpriteFileName, groups));
        dlg = std::make_unique<CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->WaitForIcons();
        dlg->show();
    }
    // Shows page i alone, as a click on its tab does.
    CPage* ShowPage(int i) {
        for (int k = 0; k < 8; ++k) dlg->page(k)->setVisible(k == i);
        QCoreApplication::processEvents();
        return dlg->page(i);
    }
    // The largest template among the pages, and the strip's height below them.
    QSize Largest() const {
        QSize largest;
        for (int i = 0; i < 8; ++i) largest = largest.expandedTo(dlg->page(i)->templateSize());
        return largest;
    }
    int StripHeight() const { return dlg->sheets().StripWindow()->height(); }

    TempWorkDir dir;
    RecordingPrompts prompts;
    std::unique_ptr<CVudToolDlg> dlg;
};

// In a window smaller than every template, each control of each page can be brought into view by
// the page's scroll bars, one at a time.
TEST_F(PageSize, AtASmallSizeEveryControlOfEveryPageCanBeReached) {
    dlg->resize(360, 260);
    for (int i = 0; i < 8; ++i) {
        CPage* page = ShowPage(i);
        SCOPED_TRACE(page->windowTitle().toStdString());
        QScrollArea* area = page->scrollArea();
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        int reached = 0;
        for (QWidget* w : page->content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (ControlId(w) == kNoControlId || !w->isVisibleTo(page->content())) continue;
            // Scrolled as far as it takes to bring the control to the top-left of the view.
            area->horizontalScrollBar()->setValue(w->x());
            area->verticalScrollBar()->setValue(w->y());
            const QRect seen(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            const QRect view = area->viewport()->rect();
            if (w->width() <= view.width() && w->height() <= view.height()) {
                EXPECT_TRUE(view.contains(seen)) << ControlId(w);
            } else {
                EXPECT_TRUE(view.intersects(seen)) << ControlId(w);
            }
            ++reached;
        }
        EXPECT_GT(reached, 3);
    }
}

// The wheel scrolls a page that does not fit, except on the Common page, where it steps through
// the units.
TEST_F(PageSize, TheWheelScrollsAPageThatDoesNotFitExceptTheCommonPage) {
    test::WriteUnit(UnitFileTable[1], MakeRecord(1, 2));
    dlg->resize(360, 260);
    CPage* level = ShowPage(2);
    QScrollBar* bar = level->scrollArea()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    Wheel(level->content()->findChild<QLabel*>(), -120);
    EXPECT_GT(bar->value(), 0);

    CPage* common = ShowPage(0);
    QWidget* box = common->Control(CCommonPro::IDC_POWER_GAGE);
    Wheel(box, -120);
    EXPECT_EQ(common->Control<QComboBox>(CCommonPro::IDC_CHARACTER_ID)->currentIndex(), 1);
    EXPECT_EQ(common->scrollArea()->verticalScrollBar()->value(), 0);
}

// With room for the largest template, no page scrolls, and the pickers fill what is there.
TEST_F(PageSize, NothingScrollsWhenThePageFits) {
    dlg->resize(Largest() + QSize(40, 30 + StripHeight()));
    for (int i = 0; i < 8; ++i) {
        CPage* page = ShowPage(i);
        SCOPED_TRACE(page->windowTitle().toStdString());
        EXPECT_FALSE(page->scrollArea()->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(page->scrollArea()->verticalScrollBar()->isVisible());
        EXPECT_EQ(page->content()->size(), page->size());
    }
    auto* buttons = dlg->PageOf<CButtonPro>();
    EXPECT_EQ(buttons->facePicker()->geometry().right(), buttons->width() - 11);
    EXPECT_EQ(buttons->facePicker()->geometry().bottom(), buttons->height() - 1);
}

// The last attribute line of the Object Type page and the last icon of the Button page's picker
// are clicked in a window a quarter of their size, after scrolling to them.
TEST_F(PageSize, TheLastCheckLineAndTheLastIconAreClickedInASmallWindow) {
    dlg->resize(420, 300);
    auto* types = static_cast<CObjectTypeData*>(ShowPage(6));
    auto* list = types->Control<QListWidget>(CObjectTypeData::IDC_ATTRIBUTE);
    types->scrollArea()->ensureWidgetVisible(list, 0, 0);
    const int last = list->count() - 1;
    list->scrollToItem(list->item(last));
    QCoreApplication::processEvents();
    const std::uint32_t before = dlg->core().muaTable->objectTypeRecords[0].attribute;
    ClickCheckBox(list, last);
    EXPECT_EQ(dlg->core().muaTable->objectTypeRecords[0].attribute, before ^ (1u << last));

    auto* buttons = static_cast<CButtonPro*>(ShowPage(7));
    CGradeSelFaceView* picker = buttons->facePicker();
    buttons->scrollArea()->ensureWidgetVisible(picker, 0, 0);
    picker->LayoutIcons();
    const int lastIcon = SpriteIconCount(picker->groupList()) - 1;
    const SpriteFrame* f = SpriteFrameByIconIndex(picker->groupList(), lastIcon);
    picker->verticalScrollBar()->setValue(f->y);
    QCoreApplication::processEvents();
    const QPoint at(f->x + 3, f->y + 3 - picker->verticalScrollBar()->value());
    ASSERT_TRUE(picker->viewport()->rect().contains(at));
    QTest::mouseMove(picker->viewport(), at);
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg->core().menuTable->buttons[0].imageIndex, lastIcon);
}

// Every edit box of every page has room for five digits and a minus sign in its font; a box that
// loses the focus shows the start of its text.
TEST_F(PageSize, NumberBoxesShowFiveDigitsAndASignAndTheStartOfTheirText) {
    for (int i = 0; i < 8; ++i) {
        CPage* page = dlg->page(i);
        for (QLineEdit* edit : page->content()->findChildren<QLineEdit*>()) {
            if (ControlId(edit) == kNoControlId) continue;  // a list's own box
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth =
                edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
            const int room =
                edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
                4;
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(QStringLiteral("-88888")), room)
                << page->windowTitle().toStdString() << ' ' << ControlId(edit);
        }
    }
    CPage* grade = ShowPage(1);
    auto* box = grade->Control<QLineEdit>(CGradePro::IDC_GROUND_ATTACK_POINT1);
    box->setFocus();
    TypeOver(box, QStringLiteral("1234567890"));
    EXPECT_EQ(box->cursorPosition(), 10);
    grade->Control(CGradePro::IDC_IMAGE_FILE)->setFocus();
    EXPECT_EQ(box->cursorPosition(), 0) << "the leading digits in view";
}

// The first window holds the largest template when the screen has room for it, and stays within
// a small screen.
TEST(FirstWindowSize, HoldsTheLargestTemplateWhereTheScreenAllows) {
    TempDir dir;
    struct Case {
        int width, height;
        bool room;
    };
    for (const Case c : {Case{1600, 1000, true}, Case{640, 480, false}}) {
        SCOPED_TRACE(c.width);
        const fs::path config = dir / "screen.json";
        std::ofstream(config) << "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                 "\"width\": "
                              << c.width << ", \"height\": " << c.height
                              << ", \"logicalDpi\": 96, \"dpr\": 1}]}";
        QProcess vudtool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + QString::fromStdString(config));
        vudtool.setProcessEnvironment(env);
        const QString png = QString::fromStdString((dir / "first.png").string());
        vudtool.start(QStringLiteral(VUDTOOL_PATH),
                      {QStringLiteral("--screenshot"), png, QString::fromStdString(dir.path())});
        ASSERT_TRUE(vudtool.waitForFinished(20000));
        ASSERT_EQ(vudtool.exitCode(), 0) << vudtool.readAllStandardError().toStdString();
        const QImage shot(png);
        if (c.room) {
            // The Button page's template, the widest, is 620 dialog units of 1.5 pixels.
            EXPECT_GE(shot.width(), 930);
            EXPECT_GE(shot.height(), 427);
        } else {
            EXPECT_LE(shot.width(), c.width);
            EXPECT_LE(shot.height(), c.height);
        }
    }
}

// The picture of the Button page shows button 1's icon: the run ends once the icons are read.
// With --before-icons it ends as soon as the window is painted, icons or not.
TEST(Screenshot, WaitsForTheIconsUnlessToldNotTo) {
    TempDir dir;
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunCli({"demo", (dir / "demo").string()}, out, err), 0);
    // Button 1 uses icon 2: green here.
    const std::vector<SpriteGroupImages> groups = {
        SolidIcons(32, 32, {0x7C00, 0x7C00, 0x03E0, 0x7C00})};
    ASSERT_TRUE(SaveSpriteFile(dir / "demo" / kSpriteFileName, groups));
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        const QString png = QString::fromStdString((dir / "shot.png").string());
        QStringList args = {QStringLiteral("--screenshot"), png, QStringLiteral("--page"),
                            QStringLiteral("7")};
        if (before) args << QStringLiteral("--before-icons");
        args << QString::fromStdString((dir / "demo").string());
        QProcess vudtool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        vudtool.setProcessEnvironment(env);
        vudtool.start(QStringLiteral(VUDTOOL_PATH), args);
        ASSERT_TRUE(vudtool.waitForFinished(20000));
        ASSERT_EQ(vudtool.exitCode(), 0) << vudtool.readAllStandardError().toStdString();
        const QImage shot(png);
        ASSERT_FALSE(shot.isNull());
        if (!before) {
            const QPoint icon = CButtonPro::kIconPosition + QPoint(10, 10);
            EXPECT_EQ(shot.pixel(icon) & 0xFFFFFF, Shown555(0x03E0) & 0xFFFFFF);
        }
        std::filesystem::remove(dir / "shot.png");
    }
}

}  // namespace
}  // namespace vud::test
