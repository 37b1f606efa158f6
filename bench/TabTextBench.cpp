// Tab-separated text through the codec of core/TabText.h, on a table as large as the grades of a
// folder whose 110 units use all 30 grades: 3,300 rows of 80 columns (two key columns, 70
// numbers, 8 texts among them Korean ones, ones that need quotes and ones with escapes), about
// 1.7 MB. Bytes are the text's.
//
// BM_TabTextRead: reading it row by row from memory, as a paste of the whole table would (goal:
// at most 16 ms). BM_TabTextReadStream: the same from a stream in 64 KiB chunks, as `vudcli
// import` reads a file. BM_TabTextWrite: writing it, each cell quoted as it needs.
// Reference in the same run: BM_GetlineSplit splits the same text at line ends and tabs with
// std::getline and std::string::find, without quotes and without limits.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/TabText.h"

namespace {

constexpr int kRows = 3300;
constexpr int kNumbers = 70;
constexpr int kTexts = 8;

using Rows = std::vector<std::vector<std::string>>;

struct Table {
    std::vector<std::string> header;
    std::vector<vud::TabCellKind> kinds;
    Rows rows;
    std::string text;
};

const Table& TheTable() {
    static const Table table = [] {
        Table t;
        t.header = {"file", "grade"};
        t.kinds.assign(2, vud::TabCellKind::Plain);
        for (int c = 0; c < kNumbers; ++c) {
            t.header.push_back("number" + std::to_string(c));
            t.kinds.push_back(vud::TabCellKind::Plain);
        }
        for (int c = 0; c < kTexts; ++c) {
            t.header.push_back("text" + std::to_string(c));
            t.kinds.push_back(vud::TabCellKind::Text);
        }
        const std::string texts[kTexts] = {"해골 전사", "Sword Master", "0123", "=1+1",
                                           "A\"B",      "two\\nlines",  "",     "Fire Mage"};
        t.text = vud::TabLine(t.header) + "\n";
        for (int r = 0; r < kRows; ++r) {
            std::vector<std::string> row = {"H_Unit" + std::to_string(r / 30) + ".vud",
                                            std::to_string(r % 30 + 1)};
            for (int c = 0; c < kNumbers; ++c)
                row.push_back(std::to_string((r * 7919 + c * 104729) % 200000 - 1000));
            for (int c = 0; c < kTexts; ++c) row.push_back(texts[(r + c) % kTexts]);
            t.text += vud::TabLine(row, t.kinds) + "\n";
            t.rows.push_back(std::move(row));
        }
        return t;
    }();
    return table;
}

void BM_TabTextRead(benchmark::State& state) {
    const Table& table = TheTable();
    for (auto _ : state) {
        vud::TabTextReader reader(std::string_view{table.text});
        vud::TabRecord record;
        std::size_t rows = 0;
        while (reader.Next(record)) ++rows;
        if (rows != kRows + 1 || reader.Error()) state.SkipWithError("the text read otherwise");
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.text.size()));
}
BENCHMARK(BM_TabTextRead)->Unit(benchmark::kMillisecond);

void BM_TabTextReadStream(benchmark::State& state) {
    const Table& table = TheTable();
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in(table.text);
        state.ResumeTiming();
        vud::TabTextReader reader(in);
        vud::TabRecord record;
        std::size_t rows = 0;
        while (reader.Next(record)) ++rows;
        if (rows != kRows + 1 || reader.Error()) state.SkipWithError("the text read otherwise");
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.text.size()));
}
BENCHMARK(BM_TabTextReadStream)->Unit(benchmark::kMillisecond);

void BM_TabTextWrite(benchmark::State& state) {
    const Table& table = TheTable();
    for (auto _ : state) {
        std::string text;
        text.reserve(table.text.size());
        text += vud::TabLine(table.header);
        text += '\n';
        for (const auto& row : table.rows) {
            text += vud::TabLine(row, table.kinds);
            text += '\n';
        }
        if (text.size() != table.text.size()) state.SkipWithError("the text written otherwise");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.text.size()));
}
BENCHMARK(BM_TabTextWrite)->Unit(benchmark::kMillisecond);

void BM_GetlineSplit(benchmark::State& state) {
    const Table& table = TheTable();
    for (auto _ : state) {
        std::istringstream in(table.text);
        std::vector<std::string> cells;
        std::size_t rows = 0;
        for (std::string line; std::getline(in, line); ++rows) {
            cells.clear();
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
                 start = tab + 1)
                cells.push_back(line.substr(start, tab - start));
            cells.push_back(line.substr(start));
        }
        if (rows != kRows + 1) state.SkipWithError("the text split otherwise");
        benchmark::DoNotOptimize(cells);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.text.size()));
}
BENCHMARK(BM_GetlineSplit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
