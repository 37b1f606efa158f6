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
// BM_GradesPaste: a whole Grades sheet pasted under its header (3,300 rows, every column, as Copy
// and `vudcli export` write it), each line to the record its keys name, every hitPoint changed,
// as one step of the edit history (goal: at most 200 ms).
// BM_ImportUnchangedGrades: `vudcli import` of the folder's own 3,300-row grades table, which
// changes nothing (goal: at most 150 ms).
// BM_ImportChangingEveryUnit: `vudcli import` of a units table that changes every one of the 110
// unit files, with their backups, written all or nothing (goal: at most 300 ms).
// BM_QuickFindKeystroke: the result list of quick find for one more letter typed, over every
// unit, grade, button and magic file entry of the folder (goal: at most 16 ms).
// BM_ProblemsRenewal: the problems list renewed after a change: every rule over every unit, the
// buttons and the magic file, the list and the title (goal: well within 100 ms).

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

void BM_GradesPaste(benchmark::State& state) {
    Window& w = TheWindow();
    const vud::DataTableModel& model = w.grades->model();
    // The sheet as text, twice: as it is, and with every hitPoint one higher.
    QString texts[2];
    for (int variant = 0; variant < 2; ++variant) {
        QStringList lines, header;
        for (int c = 0; c < model.columnCount(); ++c) header << model.ColumnName(c);
        lines << header.join(u'\t');
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c) {
                cells << (c == w.hitPoint && variant == 1
                              ? QString::number(*model.CellNumber(r, c) + 1)
                              : model.CellForm(r, c));
            }
            lines << cells.join(u'\t');
        }
        texts[variant] = lines.join(u'\n') + u'\n';
    }
    int i = 1;
    for (auto _ : state) {
        const QStringList refused = w.grades->Paste(texts[i++ % 2]);
        if (!refused.isEmpty()) state.SkipWithError(refused.front().toStdString().c_str());
    }
    state.counters["bytes"] = static_cast<double>(texts[0].toUtf8().size());
}
BENCHMARK(BM_GradesPaste)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportUnchangedGrades(benchmark::State& state) {
    const fs::path tsv = Folder().parent_path() / "grades.tsv";
    {
        std::ostringstream out, err;
        if (vud::cli::RunCli({"export", "grades", Folder().string()}, out, err) != 0) std::abort();
        std::ofstream(tsv, std::ios::binary) << out.str();
    }
    for (auto _ : state) {
        std::ostringstream out, err;
        const int code = vud::cli::RunCli({"import", tsv.string(), Folder().string()}, out, err);
        if (code != 0 || !out.str().empty()) state.SkipWithError("the import changed something");
    }
}
BENCHMARK(BM_ImportUnchangedGrades)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportChangingEveryUnit(benchmark::State& state) {
    // The units table twice, with every powerGage as it is and one higher.
    std::ostringstream exported, err;
    if (vud::cli::RunCli({"export", "units", Folder().string()}, exported, err) != 0) std::abort();
    std::string texts[2];
    std::istringstream lines(exported.str());
    std::size_t column = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        if (texts[0].empty()) {
            column = static_cast<std::size_t>(std::find(cells.begin(), cells.end(), "powerGage") -
                                              cells.begin());
        }
        for (int variant = 0; variant < 2; ++variant) {
            std::string row;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                std::string cell = cells[c];
                if (variant == 1 && c == column && !texts[1].empty())
                    cell = std::to_string(std::stoll(cell) + 1);
                row += (c ? "\t" : "") + cell;
            }
            texts[variant] += row + "\n";
        }
    }
    const fs::path tsv[2] = {Folder().parent_path() / "units0.tsv",
                             Folder().parent_path() / "units1.tsv"};
    for (int variant = 0; variant < 2; ++variant)
        std::ofstream(tsv[variant], std::ios::binary) << texts[variant];
    int i = 1;
    for (auto _ : state) {
        std::ostringstream out, errors;
        const int code =
            vud::cli::RunCli({"import", tsv[i++ % 2].string(), Folder().string()}, out, errors);
        if (code != 0) state.SkipWithError(errors.str().c_str());
    }
}
BENCHMARK(BM_ImportChangingEveryUnit)->Unit(benchmark::kMillisecond)->Iterations(10);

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
