// `vudcli import`'s reading of a table's text, without files: the lines and cells, the header's
// table and columns, unquoting and unescaping, and each cell stored into the record its key cells
// name, among a few records of each table held in memory. The input is read once with the table
// known from its header and once with a table named as --table names it. Every error has a place
// and a message; whatever the cells stored is exported as `vudcli export` writes it, and that
// text imported into fresh records gives the same records.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/TableText.h"
#include "core/GameNames.h"
#include "core/TabText.h"
#include "data/TableColumns.h"

namespace {

using namespace vud;
using namespace vud::cli;

constexpr int kRecordsPerTable = 3;

// A few records of one table, each in a zeroed block as large as the table's columns need, by the
// key cells export writes for them.
struct Records {
    std::vector<std::vector<std::uint64_t>> blocks;
    std::vector<std::vector<std::string>> keys;

    explicit Records(TableKind kind) {
        std::size_t bytes = 0;
        for (const TableColumn& c : TableColumns(kind)) bytes = std::max(bytes, c.offset + c.size);
        const std::vector<std::string> firstUnits = {UnitFileTable[0], UnitFileTable[1],
                                                     UnitFileTable[2]};
        for (int i = 0; i < kRecordsPerTable; ++i) {
            blocks.emplace_back((bytes + 7) / 8, 0);
            const std::string number = std::to_string(i + 1);
            switch (kind) {
                case TableKind::Units:
                    keys.push_back({firstUnits[static_cast<std::size_t>(i)]});
                    break;
                case TableKind::Grades:
                case TableKind::Levels:
                    keys.push_back({firstUnits[0], number});
                    break;
                case TableKind::Buttons:
                    keys.push_back({number});
                    break;
                default:
                    keys.push_back({std::to_string(i), TableEntryName(kind, i)});
            }
        }
    }
    std::map<std::vector<std::string>, void*> ByKey() {
        std::map<std::vector<std::string>, void*> byKey;
        for (std::size_t i = 0; i < blocks.size(); ++i) byKey.emplace(keys[i], blocks[i].data());
        return byKey;
    }
};

const Records& Fresh(TableKind kind) {
    static const std::array<Records, kTableKindCount> fresh = {
        Records(TableKind::Units),     Records(TableKind::Grades),     Records(TableKind::Levels),
        Records(TableKind::Buttons),   Records(TableKind::Magic),      Records(TableKind::Upgrades),
        Records(TableKind::Abilities), Records(TableKind::ObjectTypes)};
    return fresh[static_cast<std::size_t>(kind)];
}

void CheckErrors(const std::vector<ImportError>& errors, std::size_t firstLine,
                 std::size_t lastLine) {
    for (const ImportError& e : errors) {
        fuzz::Check(e.line >= firstLine && e.line <= lastLine, "an error names a line of the text");
        fuzz::Check(e.column >= 1, "an error names a cell");
        fuzz::Check(!e.message.empty(), "an error says what is wrong");
    }
}

// The header as read: each key column found where the header names it, every other cell a
// column of the table by its name.
void CheckHeader(const ImportTable& table) {
    fuzz::Check(table.keys == KeyColumns(table.kind), "the key columns are the table's");
    fuzz::Check(
        table.keyAt.size() == table.keys.size() && table.columnAt.size() == table.header.size(),
        "a place for every key and a column for every cell");
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
        const auto at = static_cast<std::size_t>(table.keyAt[k]);
        fuzz::Check(
            at < table.header.size() && table.header[at] == table.keys[k] && !table.columnAt[at],
            "a key column is where the header names it");
    }
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        const TableColumn* column = table.columnAt[c];
        fuzz::Check(!column || column->name == table.header[c], "a cell is the column it names");
    }
}

// The records as `vudcli export` writes them, imported into fresh records, give the same records.
void CheckExportImportsBack(TableKind kind, const Records& records) {
    const Records& fresh = Fresh(kind);
    const std::vector<TableColumn>& columns = TableColumns(kind);
    std::vector<std::string> header = KeyColumns(kind);
    std::vector<TabCellKind> kinds(header.size(), TabCellKind::Plain);
    for (const TableColumn& c : columns) {
        header.push_back(c.name);
        kinds.push_back(c.type == CellType::Text ? TabCellKind::Text : TabCellKind::Plain);
    }
    std::string text = TabLine(header) + "\n";
    for (std::size_t i = 0; i < records.blocks.size(); ++i) {
        if (records.blocks[i] == fresh.blocks[i]) continue;
        std::vector<std::string> cells = records.keys[i];
        for (const TableColumn& c : columns) cells.push_back(Cell(records.blocks[i].data(), c));
        text += TabLine(cells, kinds) + "\n";
    }
    std::vector<ImportError> errors;
    TabTextReader reader(text);
    const std::optional<ImportTable> table = ReadImportTable(reader, std::nullopt, errors);
    fuzz::Check(table && table->kind == kind, "an exported header names its table");
    Records again = fresh;
    StoreImportRows(*table, reader, again.ByKey(), "memory", errors);
    for (const ImportError& e : errors) std::fprintf(stderr, "%s\n", e.message.c_str());
    fuzz::Check(errors.empty(), "an exported table imports without errors");
    fuzz::Check(again.blocks == records.blocks, "an exported table imports to the same records");
}

void Import(const std::string& text, std::optional<TableKind> named) {
    // The lines of the text: an error names one of them.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::vector<ImportError> errors;
    TabTextReader reader(text);
    const std::optional<ImportTable> table = ReadImportTable(reader, named, errors);
    fuzz::Check(table.has_value() == errors.empty(), "a header is refused with its errors");
    CheckErrors(errors, 1, lines);
    if (!table) return;
    fuzz::Check(!named || table->kind == *named, "a named table is the one read");
    fuzz::Check(!table->header.empty(), "a text read has a header");
    CheckHeader(*table);

    Records records = Fresh(table->kind);
    StoreImportRows(*table, reader, records.ByKey(), "memory", errors);
    CheckErrors(errors, 2, lines);
    CheckExportImportsBack(table->kind, records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Import(text, std::nullopt);
    Import(text, kTableKinds[size % kTableKindCount]);
    return 0;
}
