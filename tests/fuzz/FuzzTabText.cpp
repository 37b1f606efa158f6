// The tab-separated text codec on any bytes, with small limits (from the input's last byte): read
// from memory and from a stream in small chunks, the same rows and the same error; every row
// within the limits, its lines in order; the rows written as lines and read again are the same
// cells, and so is the input cut into cells at 0x1F bytes and written as one line; a field of the
// input's bytes is a cell that stores back byte for byte, and the input stored as a field's cell
// comes back as the same field again.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/TabText.h"

namespace {

using namespace vud;
using Rows = std::vector<std::vector<std::string>>;

struct ReadAll {
    Rows rows;
    std::vector<std::size_t> lines;
    std::optional<TabTextError> error;
};

ReadAll Read(TabTextReader& reader, const TabTextLimits& limits) {
    ReadAll all;
    TabRecord record;
    std::size_t lastLine = 0;
    while (reader.Next(record)) {
        fuzz::Check(!record.cells.empty() && record.cells.size() <= limits.maxCells,
                    "a row has one cell or more, and no more than the limit");
        fuzz::Check(record.cellLines.size() == record.cells.size(), "a line for each cell");
        fuzz::Check(record.line > lastLine, "rows begin on later lines");
        fuzz::Check(std::is_sorted(record.cellLines.begin(), record.cellLines.end()) &&
                        record.cellLines.front() == record.line,
                    "a row's cells begin on its line or later ones");
        std::size_t bytes = 0;
        for (const std::string& cell : record.cells) bytes += cell.size();
        fuzz::Check(bytes <= limits.maxRowBytes, "a row read holds no more than its limit");
        lastLine = record.cellLines.back();
        all.rows.push_back(record.cells);
        all.lines.push_back(record.line);
    }
    fuzz::Check(reader.AtEnd() && !reader.Next(record), "no rows after the end");
    all.error = reader.Error();
    if (all.error) {
        fuzz::Check(all.error->line >= 1 && all.error->line >= lastLine, "an error names a line");
        fuzz::Check(all.error->cell >= 1 && all.error->cell <= limits.maxCells + 1,
                    "an error names a cell");
        fuzz::Check(!all.error->message.empty(), "an error says what is wrong");
    }
    return all;
}

bool Same(const ReadAll& a, const ReadAll& b) {
    if (a.rows != b.rows || a.lines != b.lines || a.error.has_value() != b.error.has_value())
        return false;
    return !a.error || (a.error->line == b.error->line && a.error->cell == b.error->cell &&
                        a.error->problem == b.error->problem);
}

// Rows written as lines with cells of the kinds the input picks, and read without a byte limit.
void CheckWrittenRowsReadBack(const Rows& rows, std::string_view input) {
    std::string text;
    std::size_t at = 0;
    for (const auto& row : rows) {
        std::vector<TabCellKind> kinds;
        for (std::size_t i = 0; i < row.size(); ++i, ++at) {
            const bool asText = !input.empty() && (input[at % input.size()] & 1);
            kinds.push_back(asText ? TabCellKind::Text : TabCellKind::Plain);
        }
        text += TabLine(row, kinds) + (at % 2 ? "\n" : "\r\n");
    }
    std::size_t widest = 1;
    for (const auto& row : rows) widest = std::max(widest, row.size());
    const TabTextLimits limits{widest, std::numeric_limits<std::size_t>::max()};
    TabTextReader again(text, limits);
    const ReadAll back = Read(again, limits);
    fuzz::Check(!back.error, "written rows read without an error");
    fuzz::Check(back.rows == rows, "written rows read back as the same cells");
}

void CheckTextFields(std::string_view input) {
    // A field of the input's bytes (1 to 64 of them).
    const std::size_t size = std::clamp<std::size_t>(input.size(), 1, 64);
    std::string field(size, '\0');
    std::memcpy(field.data(), input.data(), std::min(size, input.size()));
    const std::string cell = TextFieldCell(field.data(), field.size());
    std::string back(size, '\x55');
    fuzz::Check(StoreTextFieldCell(cell, back.data(), back.size(), "field").empty(),
                "a field's cell stores back");
    fuzz::Check(back == field, "a field's cell stores back byte for byte");

    // The input as a cell stored into a field: all or nothing, and the same field again.
    std::string stored(32, '\x55');
    if (StoreTextFieldCell(input, stored.data(), stored.size(), "field").empty()) {
        const std::string again = TextFieldCell(stored.data(), stored.size());
        std::string twice(32, '\0');
        fuzz::Check(StoreTextFieldCell(again, twice.data(), twice.size(), "field").empty() &&
                        twice == stored,
                    "a stored cell's field comes back the same");
    } else {
        fuzz::Check(stored == std::string(32, '\x55'), "a cell refused leaves the field as it was");
    }

    std::string text, why;
    fuzz::Check(UnescapeFieldText(EscapedFieldText(input), text, why) && text == input,
                "escapes come back as the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned last = size ? data[size - 1] : 0;
    const TabTextLimits limits{1 + last % 16, 8 + (last * 13) % 256};

    TabTextReader fromMemory(input, limits);
    const TextForm form = fromMemory.Form();
    fuzz::Check(form == TextFormOf(input.substr(0, kTabTextChunkBytes)), "a text is what it is");
    const ReadAll all = Read(fromMemory, limits);
    std::istringstream stream{std::string(input)};
    TabTextReader fromStream(stream, limits, 1 + size % 5);
    fuzz::Check(Same(Read(fromStream, limits), all), "a stream in chunks reads as memory does");

    CheckWrittenRowsReadBack(all.rows, input);
    Rows cut(1);
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\x1f', start);
        cut[0].emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    CheckWrittenRowsReadBack(cut, input);

    CheckTextFields(input);
    return 0;
}
