// The data tables on a working folder of `vudcli demo` whose 110 unit files each use all 30
// grades (3,300 grade rows).
//
// BM_TablesReadUnits: reading every unit file of the folder into the editor, as the tables window
// does when it first opens (goal: at most 50 ms).
// BM_GradesSort: sorting the 3,300 grade rows by hitPoint, ascending and descending in turn
// (goal: at most 16 ms).
// BM_GradesFilter: filtering them with two terms, two filters in turn (goal: at most 16 ms).
// BM_GradesChangeSelection: Change Selection "x*1.1" (and "x/1.1" in turn) over the hitPoint
// cells of all 3,300 rows, with its step of the edit history and the pages and tables shown again
// (goal: at most 50 ms).
// BM_QuickFindKeystroke: the result list of quick find for one more letter typed, over every
// unit, grade, button and magic file entry of the folder (goal: at most 16 ms).
// BM_ProblemsRenewal: the problems list renewed after a change: every rule over every unit, the
// buttons and the magic file, the list and the title (goal: well within 100 ms).

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "WindowBench.h"
#include "app/QuickFind.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "data/FileFormat.h"
#include "prompts/UserPrompts.h"
#include "support/TempDir.h"
#include "tables/DataTablesWnd.h"

namespace {

namespace fs = std::filesystem;

// The folder, made once and entered.
const fs::path& Folder() {
    static vud::test::TempDir dir;
    static const fs::path path = [] {
        const fs::path work = dir / "work";
        std::ostringstream out, err;
        if (vud::cli::RunCli({"demo", work.string()}, out, err) != 0) std::abort();
        for (int unit = 0; unit < vud::kCharacterIdCount; ++unit) {
            const fs::path file = work / vud::UnitFileTable[unit];
            if (vud::UnitFileTable[unit][0] == '\0' || !fs::exists(file)) continue;
            vud::CharacterRecord r;
            vud::UnitFormat().Reset(r);
            vud::UnitFormat().ReadFile(file, r);
            for (int g = r.numberOfGrade; g < vud::kMaxGrades; ++g) r.grades[g] = r.grades[0];
            r.numberOfGrade = vud::kMaxGrades;
            vud::UnitFormat().WriteFile(file, r);
        }
        fs::current_path(work);
        return work;
    }();
    return path;
}

class QuietHooks final : public vud::EditorHooks {
public:
    void ShowMessage(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&, const std::string&,
             const std::string& = {}) override {
        return false;
    }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
    void SetWindowTitle(const std::string&) override {}
    void RebindUnitPages() override {}
    void BindPages() override {}
    void ShowFirstSheet() override {}
    void HandIconsToPages() override {}
    void ReportIconFileFailure(const std::string&, const std::string&) override {}
};

using vud::bench::QuietPrompts;

// The editor's window on the folder with its tables open.
struct Window {
    QuietPrompts prompts;
    vud::CVudToolDlg dlg{prompts};
    vud::DataTableSheet* grades = nullptr;
    int hitPoint = -1;
    Window() {
        Folder();
        dlg.OnInitDialog();
        dlg.WaitForIcons();
        dlg.OpenDataTables();
        grades = dlg.dataTables()->sheet(static_cast<int>(vud::TableKind::Grades));
        for (int c = 0; c < grades->model().columnCount(); ++c) {
            if (grades->model().ColumnName(c) == QLatin1String("hitPoint")) hitPoint = c;
        }
    }
};

Window& TheWindow() {
    static Window window;
    return window;
}

void BM_TablesReadUnits(benchmark::State& state) {
    Folder();
    QuietHooks hooks;
    for (auto _ : state) {
        state.PauseTiming();
        auto core = std::make_unique<vud::EditorCore>(hooks);
        core->Startup();
        state.ResumeTiming();
        core->LoadAllUnits();
        benchmark::DoNotOptimize(core->UnitData(100));
    }
}
BENCHMARK(BM_TablesReadUnits)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GradesSort(benchmark::State& state) {
    Window& w = TheWindow();
    if (w.grades->proxy().rowCount() != 3300) state.SkipWithError("not 3,300 grade rows");
    bool down = false;
    for (auto _ : state) {
        w.grades->proxy().sort(w.hitPoint, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        down = !down;
    }
    w.grades->proxy().sort(-1);
}
BENCHMARK(BM_GradesSort)->Unit(benchmark::kMillisecond);

void BM_GradesFilter(benchmark::State& state) {
    Window& w = TheWindow();
    const QString filters[] = {QStringLiteral("nation=Devil hitPoint>300"),
                               QStringLiteral("hitPoint>500 castGold 100..200")};
    int i = 0;
    for (auto _ : state) {
        w.grades->proxy().SetFilterText(filters[i++ & 1]);
        benchmark::DoNotOptimize(w.grades->proxy().rowCount());
    }
    w.grades->proxy().SetFilterText({});
}
BENCHMARK(BM_GradesFilter)->Unit(benchmark::kMillisecond);

void BM_GradesChangeSelection(benchmark::State& state) {
    Window& w = TheWindow();
    w.grades->view()->selectColumn(w.hitPoint);
    vud::ChangeSelectionDlg dialog(*w.grades, nullptr);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.expressionEdit()->setText(i++ % 2 == 0 ? QStringLiteral("x*1.1")
                                                      : QStringLiteral("x/1.1"));
        state.ResumeTiming();
        if (!dialog.Apply()) state.SkipWithError("the change was refused");
    }
    state.counters["steps"] = w.dlg.history().StepCount();
}
BENCHMARK(BM_GradesChangeSelection)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_QuickFindKeystroke(benchmark::State& state) {
    Window& w = TheWindow();
    w.dlg.OpenQuickFind();
    vud::QuickFindBox* box = w.dlg.quickFind();
    const QString typed[] = {QStringLiteral("h"),  QStringLiteral("ar"),    QStringLiteral("arc"),
                             QStringLiteral("해"), QStringLiteral("key:k"), QStringLiteral("1")};
    int i = 0;
    for (auto _ : state) {
        box->edit()->setText(typed[i++ % std::size(typed)]);
        benchmark::DoNotOptimize(box->list()->count());
    }
    box->hide();
}
BENCHMARK(BM_QuickFindKeystroke)->Unit(benchmark::kMillisecond);

void BM_ProblemsRenewal(benchmark::State& state) {
    Window& w = TheWindow();
    w.dlg.OpenProblems();
    vud::MenuTable& menu = *w.dlg.core().menuTable;
    const std::int32_t key = menu.buttons[0].cmdHotkey;
    int i = 0;
    for (auto _ : state) {
        // A problem made and mended in turn.
        menu.buttons[0].cmdHotkey = i++ % 2 ? key : 40;
        w.dlg.RenewProblems();
        benchmark::DoNotOptimize(w.dlg.problems().size());
    }
    menu.buttons[0].cmdHotkey = key;
    state.counters["problems"] = static_cast<double>(w.dlg.problems().size());
}
BENCHMARK(BM_ProblemsRenewal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vud::bench::RunWindowBenchmarks(argc, argv);
}
