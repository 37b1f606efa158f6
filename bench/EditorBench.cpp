// The editor's window at start-up and in everyday use, on a `vudcli demo` folder.
//
// BM_UnitSwitchByWheel: one wheel notch over the Common page of the shown window, on units nobody
// edited: the next unit's file read, the pages bound to it, the title and the problems renewed,
// and the Common page repainted (goal: at most 2 ms median). Alternately toward and away from the
// user, between the first two units.
// BM_FirstPaint/N: the window made, started on a folder whose icon file has N icons, shown and
// painted into a picture, as `vudtool --screenshot` does but without waiting for the icons, which
// arrive after the window (the demo's 292 icons are read before the window is painted; goal: the
// 40,000-icon file at most 1.1x the demo's icons). The window's end, which waits for the icons, is
// not timed.
// BM_IconsArrive/N: what the window's thread does when the N icons have been read: hand them to
// the pages and repaint the Grade page's picker, shown (the longest the window does not answer
// input while the icons come in).

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "WindowBench.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "cli/DemoData.h"
#include "data/SpriteWriter.h"
#include "icons/GradeSelFaceView.h"
#include "pages/CommonPro.h"
#include "pages/GradePro.h"
#include "prompts/UserPrompts.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using vud::bench::QuietPrompts;

// A demo folder whose icon file has `icons` icons (0: the demo's own), made once and kept.
const fs::path& Folder(int icons) {
    static vud::test::TempDir dir;
    static std::map<int, fs::path> folders;
    auto found = folders.find(icons);
    if (found != folders.end()) return found->second;
    const fs::path work = dir / ("work" + std::to_string(icons));
    std::ostringstream out, err;
    if (vud::cli::RunCli({"demo", work.string()}, out, err) != 0) std::abort();
    if (icons > 0) {
        std::vector<vud::SpriteGroupImages> groups;
        for (int first = 0, g = 0; first < icons; first += 200, ++g)
            groups.push_back(vud::cli::MakeDemoIconGroup(32, 32, std::min(200, icons - first),
                                                         first, g, g % 2 == 0));
        if (!vud::SaveSpriteFile(work / "MenuIcon.ure", groups)) std::abort();
    }
    return folders.emplace(icons, work).first->second;
}

// One notch of the wheel at the middle of a widget, delivered to its window as the window system
// delivers it.
void Wheel(QWidget* over, int delta) {
    QWidget* top = over->window();
    const QPointF pos(over->mapTo(top, QPoint(over->width() / 2, over->height() / 2)));
    QWheelEvent event(pos, top->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(top->windowHandle(), &event);
}

void BM_UnitSwitchByWheel(benchmark::State& state) {
    fs::current_path(Folder(0));
    QuietPrompts prompts;
    vud::CVudToolDlg dlg(prompts);
    dlg.OnInitDialog();
    dlg.WaitForIcons();
    dlg.show();
    QCoreApplication::processEvents();
    // Every unit read, as a moment after start-up.
    dlg.core().LoadAllUnits();
    vud::CCommonPro* common = dlg.commonPage();
    QWidget* over = common->Control<QWidget>(vud::CCommonPro::IDC_LOAD);
    int delta = -120;  // toward the user: the next unit
    for (auto _ : state) {
        const std::int32_t before = dlg.core().currentUnit;
        Wheel(over, delta);
        QCoreApplication::processEvents();
        common->repaint();
        if (dlg.core().currentUnit == before) state.SkipWithError("the wheel switched no unit");
        delta = -delta;
    }
    dlg.close();
}
BENCHMARK(BM_UnitSwitchByWheel)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A window made, shown and ended: what a process pays once (fonts, styles) is paid before the
// timed windows.
void WarmUp() {
    static bool done = false;
    if (done) return;
    done = true;
    fs::current_path(Folder(0));
    QuietPrompts prompts;
    vud::CVudToolDlg dlg(prompts);
    dlg.OnInitDialog();
    dlg.show();
    QCoreApplication::processEvents();
    dlg.WaitForIcons();
    for (int i = 0; i < vud::CVudToolDlg::PageCount(); ++i) dlg.page(i);
    benchmark::DoNotOptimize(dlg.grab());
    dlg.close();
}

void BM_FirstPaint(benchmark::State& state) {
    WarmUp();
    fs::current_path(Folder(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QuietPrompts prompts;
        auto dlg = std::make_unique<vud::CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dlg->grab());
        state.PauseTiming();
        dlg->WaitForIcons();
        dlg->close();
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IconsArrive(benchmark::State& state) {
    WarmUp();
    fs::current_path(Folder(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        QuietPrompts prompts;
        auto dlg = std::make_unique<vud::CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->show();
        auto* grade = static_cast<vud::CGradePro*>(dlg->page(1));
        dlg->sheets().ShowSheet(grade);
        QCoreApplication::processEvents();
        // Read, not yet handed over: the event that hands them over waits in the queue.
        while (!dlg->IconsRead()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        dlg->WaitForIcons();
        grade->facePicker()->repaint();
        state.PauseTiming();
        dlg->close();
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IconsArrive)->Arg(0)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return vud::bench::RunWindowBenchmarks(argc, argv);
}
