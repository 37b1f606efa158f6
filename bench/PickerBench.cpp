// The face picker: painting and layout.
//
// BM_PickerFullPaint: a full paint of a picker of 420 x 430 pixels (frame and scroll bar
// included) scrolled to the middle of its icons, rendered into an image through the widget's own
// paint path (QWidget::render sends it a paint event). Icon sets (the benchmark argument):
//   0 an icon file of 5000 icons of 32 x 32 (25 groups of 200 `vudcli demo` style icons)
//   1 the icons of `vudcli demo` (several sizes)
// The median of the repetitions is the figure to read; the goal is at most 4 ms per paint.
// BM_PickerLayout: placing all icons of set 0 for the picker's width; the goal is well under 1 ms.
// BM_PickerHover: the pointer moving from one icon to another in the middle of set 0's icons, with
// the repaint of the two borders that follows (the mouse move delivered to the picker, then the
// pending repaint done); read it beside the full paint of the same run.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <vector>

#include "WindowBench.h"
#include "cli/DemoData.h"
#include "data/SpriteFile.h"
#include "data/SpriteWriter.h"
#include "icons/GradeSelFaceView.h"

namespace {

constexpr int kPickerWidth = 420;
constexpr int kPickerHeight = 430;

const vud::SpriteGroupList& IconSet(int set) {
    static vud::SpriteGroupList large, demo;
    vud::SpriteGroupList& list = set == 0 ? large : demo;
    if (!list.firstGroup) {
        std::vector<vud::SpriteGroupImages> groups;
        if (set == 0) {
            for (int g = 0; g < 25; ++g)
                groups.push_back(vud::cli::MakeDemoIconGroup(32, 32, 200, g * 200, g, g % 2 == 0));
        } else {
            groups = vud::cli::MakeDemoIcons();
        }
        list.DecodeSpriteFile(vud::EncodeSpriteFile(groups));
    }
    return list;
}

struct Picker {
    vud::CGradeSelFaceView view{nullptr};
    explicit Picker(int set) {
        view.resize(kPickerWidth, kPickerHeight);
        view.show();
        view.SetGroupList(IconSet(set).firstGroup);
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
    }
};

void BM_PickerFullPaint(benchmark::State& state) {
    Picker picker(static_cast<int>(state.range(0)));
    QImage image(kPickerWidth, kPickerHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picker.view.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["icons"] = static_cast<double>(
        vud::SpriteIconCount(IconSet(static_cast<int>(state.range(0))).firstGroup));
}
BENCHMARK(BM_PickerFullPaint)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_PickerLayout(benchmark::State& state) {
    Picker picker(0);
    for (auto _ : state) benchmark::DoNotOptimize(picker.view.LayoutIcons());
}
BENCHMARK(BM_PickerLayout)->Unit(benchmark::kMicrosecond);

void BM_PickerHover(benchmark::State& state) {
    Picker picker(0);
    QWidget* client = picker.view.viewport();
    // Two icons in the middle of the visible rows.
    const int sy = picker.view.verticalScrollBar()->value();
    std::vector<QPoint> points;
    vud::ForEachSpriteIcon(IconSet(0).firstGroup,
                           [&](int, const vud::SpriteGroup&, vud::SpriteFrame& f) {
                               if (f.y - sy > kPickerHeight / 3 && points.size() < 2)
                                   points.emplace_back(f.x + 4, f.y - sy + 4);
                               return points.size() < 2;
                           });
    if (points.size() < 2) {
        state.SkipWithError("no icons in view");
        return;
    }
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const QPoint at = points[static_cast<std::size_t>(i++ & 1)];
        QMouseEvent move(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(client, &move);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PickerHover)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return vud::bench::RunWindowBenchmarks(argc, argv);
}
