// The face picker on real widgets: the layout rule, hit testing with its edges, picks reported
// at once with icon indices counted across groups, border colours read back from the screen,
// hover repainting only two cells, and scrolling.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <vector>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "icons/GradeSelFaceView.h"
#include "icons/IconDrawing.h"

namespace vud::test {
namespace {

using View = CGradeSelFaceView;

// Receives the picks a picker sends; records which icons and whether each came synchronously.
class PickRecorder : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kIconPickedEvent) return QObject::event(e);
        picks.push_back(static_cast<IconPickedEvent*>(e)->iconIndex());
        return true;
    }
    std::vector<int> picks;
};

// Records the regions the picker's client area repaints.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

class FacePicker : public ::testing::Test {
protected:
    FacePicker() : view(nullptr) {
        view.SetNotifyWindow(&recorder);
        view.show();
    }
    // Sizes the picker so that its client area is width x height.
    void SetClientSize(int width, int height) {
        const QSize chrome = view.size() - view.viewport()->size();
        view.resize(QSize(width, height) + chrome);
        ASSERT_EQ(view.viewport()->size(), QSize(width, height));
    }
    void Show(std::initializer_list<GroupShape> groups, int clientWidth = 200,
              int clientHeight = 200) {
        AddBlankIcons(icons, groups);
        SetClientSize(clientWidth, clientHeight);
        view.SetGroupList(icons.firstGroup);
    }
    std::vector<const SpriteFrame*> Frames() const {
        std::vector<const SpriteFrame*> frames;
        ForEachSpriteIcon(icons.firstGroup, [&](int, const SpriteGroup&, const SpriteFrame& f) {
            frames.push_back(&f);
            return true;
        });
        return frames;
    }
    std::vector<QPoint> Places() const {
        std::vector<QPoint> places;
        for (const SpriteFrame* f : Frames()) places.emplace_back(f->x, f->y);
        return places;
    }
    void MoveTo(QPoint p) { QTest::mouseMove(view.viewport(), p); }
    void ClickAt(QPoint p) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, p); }
    // Lets the picker repaint what it asked to.
    void Flush() { QCoreApplication::processEvents(); }
    QImage Screen() {
        Flush();
        return view.viewport()->grab().toImage();
    }
    // The colour of a frame's outer border, read at the middle of its left edge.
    QRgb BorderColour(const QImage& screen, const SpriteFrame& f) {
        const QRect r = view.BorderRect(f);
        return screen.pixel(r.left(), r.center().y()) & 0xFFFFFF;
    }

    SpriteGroupList icons;
    PickRecorder recorder;
    View view;
};

TEST_F(FacePicker, FirstIconAtTwoTwoAndFortyWideIconsInAHundredWideClient) {
    Show({{40, 30, 4}}, 100);
    EXPECT_EQ(Places(), (std::vector<QPoint>{{2, 2}, {47, 2}, {2, 37}, {47, 37}}));
    // The fourth icon ended its row too: the height is that row's top plus 5.
    EXPECT_EQ(view.LayoutIcons(), 72 + 5);
}

struct RowCase {
    int clientWidth;
    int secondX, secondY;
    const char* why;
};

TEST_F(FacePicker, ANewRowStartsWhenTheNextPlacePlusTheIconWidthReachesTheClientWidth) {
    Show({{47, 20, 2}});
    for (const RowCase c : {RowCase{101, 2, 27, "54 + 47 = 101: the edge would reach the width"},
                            RowCase{102, 54, 2, "54 + 47 = 101 < 102: fits on the row"},
                            RowCase{50, 2, 27, "narrower than one icon: one per row"}}) {
        SetClientSize(c.clientWidth, 100);
        view.LayoutIcons();
        EXPECT_EQ(Places()[1], QPoint(c.secondX, c.secondY)) << c.why;
    }
}

TEST_F(FacePicker, TheTallestIconSetsItsRowAndGroupsShareRows) {
    // Widths 20: places 2, 27, 52; after the third 77 + 20 >= 90 starts a new row.
    Show({{20, 10, 1}, {20, 30, 1}, {20, 15, 2}}, 90);
    EXPECT_EQ(Places(), (std::vector<QPoint>{{2, 2}, {27, 2}, {52, 2}, {2, 37}}));
    EXPECT_EQ(view.LayoutIcons(), 37 + 15 + 5);
    // The width of the icon just placed decides: a narrow icon after a wide one.
    SpriteGroupList mixed;
    AddBlankIcons(mixed, {{80, 10, 1}, {5, 10, 2}});
    view.SetGroupList(mixed.firstGroup);
    SetClientSize(160, 100);
    view.LayoutIcons();
    // After the wide icon: 87 + 80 >= 160, so the narrow ones start a new row.
    EXPECT_EQ(mixed.lastGroup->firstFrame->x, 2);
    EXPECT_EQ(mixed.lastGroup->firstFrame->y, 17);
}

TEST_F(FacePicker, WithoutAListNothingIsLaidOutAndClicksSendNothing) {
    SetClientSize(200, 200);
    EXPECT_EQ(view.LayoutIcons(), 0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    ClickAt({5, 5});
    EXPECT_TRUE(recorder.picks.empty());
}

struct HitCase {
    QPoint at;
    int index;
    const char* why;
};

TEST_F(FacePicker, ClicksPickIconsNumberedAcrossGroupsEdgesIncluded) {
    // Groups of 3 and 2 icons of 32 x 32 on one row: x = 2, 39, 76, 113, 150.
    Show({{32, 32, 3}, {32, 32, 2}}, 200);
    for (const HitCase c : {HitCase{{2, 2}, 0, "top-left pixel"},
                            HitCase{{34, 34}, 0, "one pixel right of and below the icon"},
                            HitCase{{35, 10}, -1, "two pixels right: the gap"},
                            HitCase{{1, 10}, -1, "left of the first icon"},
                            HitCase{{76, 20}, 2, "last icon of the first group"},
                            HitCase{{113, 2}, 3, "first icon of the second group"},
                            HitCase{{182, 34}, 4, "second icon of the second group, corner"},
                            HitCase{{100, 35}, -1, "below the row"}}) {
        recorder.picks.clear();
        MoveTo(c.at);
        ClickAt(c.at);
        EXPECT_EQ(view.hoverIndex(), c.index) << c.why;
        EXPECT_EQ(recorder.picks, c.index < 0 ? std::vector<int>{} : std::vector<int>{c.index})
            << c.why;
    }
}

TEST_F(FacePicker, LabelsShowTheIconIndexCountedAcrossGroups) {
    // 8 + 5 icons: the third icon of the second group is icon 10, with a two-digit label.
    Show({{24, 24, 8}, {24, 24, 5}}, 400);
    const QImage screen = Screen();
    const auto frames = Frames();
    for (const int index : {0, 3, 7, 8, 10, 12}) {
        const SpriteFrame& f = *frames[static_cast<std::size_t>(index)];
        QImage expected(screen.size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        DrawNumberLabel(painter, f.x, f.y, index, 0xFFFFFF, 0);
        painter.end();
        const QRect label = NumberLabelRect(f.x, f.y, index);
        EXPECT_EQ(screen.copy(label), expected.copy(label)) << "label of icon " << index;
    }
}

TEST_F(FacePicker, BorderColoursOfTheHoveredIconItsGroupAndTheOthers) {
    Show({{20, 20, 3}, {20, 20, 2}}, 300);
    const auto f = Frames();
    QImage screen = Screen();
    for (const SpriteFrame* frame : f)
        EXPECT_EQ(BorderColour(screen, *frame), Rgb(View::kFrameColour)) << "nothing hovered";

    MoveTo({f[1]->x + 5, f[1]->y + 5});
    screen = Screen();
    EXPECT_EQ(BorderColour(screen, *f[1]), Rgb(View::kHoverColour));
    EXPECT_EQ(BorderColour(screen, *f[0]), Rgb(View::kGroupColour));
    EXPECT_EQ(BorderColour(screen, *f[2]), Rgb(View::kGroupColour));
    EXPECT_EQ(BorderColour(screen, *f[3]), Rgb(View::kFrameColour));
    EXPECT_EQ(BorderColour(screen, *f[4]), Rgb(View::kFrameColour));
    // The whole double frame in one colour, as drawn.
    const QRect border = view.BorderRect(*f[1]);
    EXPECT_EQ(screen.pixel(border.left() + 1, border.bottom() - 1) & 0xFFFFFF,
              Rgb(View::kHoverColour));
    EXPECT_EQ(screen.pixel(border.right(), border.bottom()) & 0xFFFFFF, Rgb(View::kHoverColour));

    // To another icon of the same group: the one left behind shows its group's colour at once.
    MoveTo({f[0]->x + 5, f[0]->y + 5});
    screen = Screen();
    EXPECT_EQ(BorderColour(screen, *f[0]), Rgb(View::kHoverColour));
    EXPECT_EQ(BorderColour(screen, *f[1]), Rgb(View::kGroupColour));

    // Into empty space: the last hovered icon goes back to the plain colour.
    MoveTo({290, 150});
    screen = Screen();
    EXPECT_EQ(view.hoverIndex(), -1);
    EXPECT_EQ(BorderColour(screen, *f[0]), Rgb(View::kFrameColour));
    ClickAt({290, 150});
    EXPECT_TRUE(recorder.picks.empty()) << "a click in empty space sends nothing";
}

TEST_F(FacePicker, AHoverMoveRepaintsTheTwoBorderRectanglesOnly) {
    Show({{32, 32, 30}}, 300, 200);
    const auto f = Frames();
    MoveTo({f[0]->x + 3, f[0]->y + 3});
    Screen();
    PaintRecorder paints;
    view.viewport()->installEventFilter(&paints);
    MoveTo({f[1]->x + 3, f[1]->y + 3});
    Flush();
    EXPECT_EQ(paints.painted, QRegion(view.BorderRect(*f[0])) + view.BorderRect(*f[1]));
    EXPECT_EQ(view.BorderRect(*f[1]), QRect(f[1]->x - 2, f[1]->y - 2, 36, 36));

    paints.painted = QRegion();
    MoveTo({f[1]->x + 20, f[1]->y + 20});
    Flush();
    EXPECT_TRUE(paints.painted.isEmpty()) << "within the same icon nothing is repainted";
}

TEST_F(FacePicker, ScrollsByTwentyPerLineAScreenPerPageAndTheWheel) {
    // 2 icons per row of 1005 pixels: 100 rows, far beyond 32767 pixels.
    Show({{40, 1000, 200}}, 100, 300);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 2 + 100 * 1005 + 5 - 300) << "the whole height can be reached";
    EXPECT_EQ(bar->singleStep(), 20);
    EXPECT_EQ(bar->pageStep(), 300);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 20);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 320);
    Wheel(view.viewport(), -120);
    EXPECT_EQ(bar->value(), 320 + QApplication::wheelScrollLines() * 20);

    // At the end, the last icon is where it is drawn and can be picked.
    bar->setValue(bar->maximum());
    const SpriteFrame& last = *Frames().back();
    const QPoint p(last.x + 10, last.y + last.height - bar->value() - 10);
    ASSERT_TRUE(view.viewport()->rect().contains(p));
    ClickAt(p);
    EXPECT_EQ(recorder.picks, std::vector<int>{199});
}

TEST_F(FacePicker, AClickAfterTheViewScrolledUnderAStillPointerPicksTheIconNowThere) {
    Show({{32, 32, 40}}, 80, 100);  // two per row, rows 37 apart
    MoveTo({10, 10});
    EXPECT_EQ(view.hoverIndex(), 0);
    view.verticalScrollBar()->setValue(37);
    ClickAt({10, 10});
    EXPECT_EQ(recorder.picks, std::vector<int>{2});
}

TEST(FacePickerShown, APickerGivenItsIconsOrResizedWhileHiddenShowsThemForItsShownWidth) {
    SpriteGroupList icons, more;
    AddBlankIcons(icons, {{40, 30, 40}});
    AddBlankIcons(more, {{40, 30, 80}});
    QWidget page;
    View view(&page);
    page.show();
    const QSize chrome = view.size() - view.viewport()->size();
    view.hide();
    view.SetGroupList(icons.firstGroup);
    view.resize(QSize(100, 120) + chrome);  // two icons per row, 20 rows 35 apart
    view.show();
    ASSERT_EQ(view.viewport()->size(), QSize(100, 120));
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 2 + 20 * 35 + 5 - 120);
    PickRecorder recorder;
    view.SetNotifyWindow(&recorder);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(recorder.picks, std::vector<int>{3}) << "the second row's second icon";

    // Another list while hidden, the size unchanged: the range follows it when shown.
    view.hide();
    view.SetGroupList(more.firstGroup);
    view.show();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 2 + 40 * 35 + 5 - 120);
}

TEST(FacePickerShown, TwoPickersOfOneListAtDifferentWidthsEachPickWhatTheyShow) {
    SpriteGroupList icons;
    AddBlankIcons(icons, {{40, 30, 12}});
    PickRecorder recorder;
    View narrow(nullptr), wide(nullptr);
    for (View* v : {&narrow, &wide}) {
        v->SetNotifyWindow(&recorder);
        v->show();
    }
    const QSize chrome = narrow.size() - narrow.viewport()->size();
    narrow.resize(QSize(100, 200) + chrome);  // two per row
    wide.resize(QSize(300, 200) + chrome);    // six per row
    narrow.SetGroupList(icons.firstGroup);
    wide.SetGroupList(icons.firstGroup);
    // Each paints, hovers and clicks in turn; the places follow the picker in use.
    for (int round = 0; round < 2; ++round) {
        narrow.viewport()->grab();
        QTest::mouseMove(narrow.viewport(), {50, 40});
        QTest::mouseClick(narrow.viewport(), Qt::LeftButton, {}, {50, 40});
        EXPECT_EQ(narrow.hoverIndex(), 3);
        wide.viewport()->grab();
        QTest::mouseMove(wide.viewport(), {50, 40});
        QTest::mouseClick(wide.viewport(), Qt::LeftButton, {}, {50, 40});
        EXPECT_EQ(wide.hoverIndex(), 7);
    }
    EXPECT_EQ(recorder.picks, (std::vector<int>{3, 7, 3, 7}));
}

TEST_F(FacePicker, PaintsTheIconsOnBlackCellsAtTheirPlaces) {
    const std::vector<SpriteGroupImages> groups = {SolidIcons(12, 8, {0x7C00, 0x03E0})};
    SpriteGroupList list;
    list.DecodeSpriteFile(EncodeSpriteFile(groups));
    SetClientSize(200, 100);
    view.SetGroupList(list.firstGroup);
    const QImage screen = Screen();
    const SpriteFrame& second = *list.firstGroup->lastFrame;
    EXPECT_EQ(second.x, 19);
    // Right of the label box (7 + 2 pixels wide) the icon's own colour.
    EXPECT_EQ(screen.pixel(second.x + 11, second.y + 7), Shown555(0x03E0));
    EXPECT_EQ(screen.pixel(second.x + 11, second.y), Shown555(0x03E0));
    EXPECT_EQ(screen.pixel(second.x + 12, second.y + 4) & 0xFFFFFF, Rgb(View::kFrameColour));
    EXPECT_EQ(screen.pixel(150, 60), qRgb(255, 255, 255)) << "the window background";
}

}  // namespace
}  // namespace vud::test
