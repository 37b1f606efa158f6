// `vudcli import`'s reading of a table's text, without files: the lines and cells, the header's
// table and columns, unquoting and unescaping, and each cell stored into the record its key cells
// name (the table engine), among a few records of each table held in memory. The input is read once
// with the table known from its header and once with a table named as --table names it. Every error
// has a place and a message; whatever the cells stored is exported as `vudcli export` writes it,
// and that text imported into fresh records gives the same records.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/TableText.h"
#include "core/GameNames.h"
#include "core/TabText.h"
#include "core/TableEngine.h"
#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace {

using namespace vud;
using namespace vud::cli;

constexpr int kUnits = 3;

// A few records of every table in memory: three units with three grades and levels each, three
// buttons, three entries of each magic file table.
struct Data final : TableSource {
    std::array<std::unique_ptr<CharacterRecord>, kUnits> units;
    std::unique_ptr<MenuTable> menu = std::make_unique<MenuTable>();
    std::unique_ptr<MuaTable> mua = std::make_unique<MuaTable>();

    Data() {
        for (int u = 0; u < kUnits; ++u) {
            units[static_cast<std::size_t>(u)] = std::make_unique<CharacterRecord>();
            CharacterRecord& r = *units[static_cast<std::size_t>(u)];
            InitCharacterRecord(r);
            r.characterId = u;
            r.numberOfGrade = r.numberOfLevel = 3;
        }
        InitMenuTable(*menu);
        menu->buttonCount = 3;
        InitMuaTable(*mua);
        mua->magicCount = mua->upgradeCount = mua->abilityCount = mua->objectTypeCount = 3;
    }
    Data(const Data& other) : Data() {
        for (int u = 0; u < kUnits; ++u)
            *units[static_cast<std::size_t>(u)] = *other.units[static_cast<std::size_t>(u)];
        *menu = *other.menu;
        *mua = *other.mua;
    }
    bool operator==(const Data& other) const {
        for (int u = 0; u < kUnits; ++u) {
            if (std::memcmp(units[static_cast<std::size_t>(u)].get(),
                            other.units[static_cast<std::size_t>(u)].get(),
                            sizeof(CharacterRecord)) != 0)
                return false;
        }
        return std::memcmp(menu.get(), other.menu.get(), sizeof(MenuTable)) == 0 &&
               std::memcmp(mua.get(), other.mua.get(), sizeof(MuaTable)) == 0;
    }
    CharacterRecord* Unit(std::int32_t unit) const override {
        return unit >= 0 && unit < kUnits ? units[static_cast<std::size_t>(unit)].get() : nullptr;
    }
    MenuTable* Menu() const override { return menu.get(); }
    MuaTable* Mua() const override { return mua.get(); }
};

const Data& Fresh() {
    static const Data fresh;
    return fresh;
}

void CheckErrors(const std::vector<ImportError>& errors, std::size_t firstLine,
                 std::size_t lastLine) {
    for (const ImportError& e : errors) {
        fuzz::Check(e.line >= firstLine && e.line <= lastLine, "an error names a line of the text");
        fuzz::Check(e.column >= 1, "an error names a cell");
        fuzz::Check(!e.message.empty(), "an error says what is wrong");
    }
}

// The header as read: every cell a column of the table by its name, and enough of them to name
// a record.
void CheckHeader(const ImportTable& table) {
    fuzz::Check(table.columnAt.size() == table.header.size(), "a column for every cell");
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        fuzz::Check(table.columnAt[c] >= 0 &&
                        table.columnAt[c] == TableColumnNamed(table.kind, table.header[c]),
                    "a cell is the column it names");
    }
    fuzz::Check(KeysNameRows(table.kind, table.header), "the header names records");
}

// The records as `vudcli export` writes them, imported into fresh records, give the same records.
void CheckExportImportsBack(TableKind kind, const Data& data) {
    const Table table(kind, data);
    std::vector<std::string> cells;
    std::vector<TabCellKind> kinds;
    for (int c = 0; c < table.ColumnCount(); ++c) {
        cells.push_back(table.ColumnName(c));
        kinds.push_back(ColumnHoldsText(kind, c) ? TabCellKind::Text : TabCellKind::Plain);
    }
    std::string text = TabLine(cells) + "\n";
    for (int row = 0; row < table.RowCount(); ++row) {
        if (!table.HasData(row)) continue;
        cells.clear();
        for (int c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.CellForm(row, c));
        text += TabLine(cells, kinds) + "\n";
    }
    std::vector<ImportError> errors;
    TabTextReader reader(text);
    const std::optional<ImportTable> header = ReadImportTable(reader, std::nullopt, errors);
    fuzz::Check(header && header->kind == kind, "an exported header names its table");
    Data again = Fresh();
    StoreImportRows(*header, reader, Table(kind, again), "memory", errors);
    for (const ImportError& e : errors) std::fprintf(stderr, "%s\n", e.message.c_str());
    fuzz::Check(errors.empty(), "an exported table imports without errors");
    fuzz::Check(again == data, "an exported table imports to the same records");
}

void Import(const std::string& text, std::optional<TableKind> named) {
    // The lines of the text: an error names one of them.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::vector<ImportError> errors;
    TabTextReader reader(text);
    const std::optional<ImportTable> header = ReadImportTable(reader, named, errors);
    fuzz::Check(header.has_value() == errors.empty(), "a header is refused with its errors");
    CheckErrors(errors, 1, lines);
    if (!header) return;
    fuzz::Check(!named || header->kind == *named, "a named table is the one read");
    fuzz::Check(!header->header.empty(), "a text read has a header");
    CheckHeader(*header);

    Data data = Fresh();
    StoreImportRows(*header, reader, Table(header->kind, data), "memory", errors);
    CheckErrors(errors, 2, lines);
    CheckExportImportsBack(header->kind, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Import(text, std::nullopt);
    Import(text, kTableKinds[size % kTableKindCount]);
    return 0;
}
