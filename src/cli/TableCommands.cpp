// `vudcli export TABLE [DIR]` and `vudcli import FILE.tsv [DIR]`: the tables of the data tables
// window as tab-separated text, with the same columns (the data library's field lists).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "cli/JsonFormats.h"
#include "cli/TableText.h"
#include "core/Backups.h"
#include "core/BlockChanges.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "core/TabText.h"
#include "data/Cp949.h"
#include "data/FileIo.h"
#include "data/TableColumns.h"

namespace vud::cli {

// Carries table records out to tab-separated text and back into the data files. Both directions
// read the needed files into a Folder, wrap it in FolderTables and work through a Table on top,
// which points into the Folder's blocks rather than holding data. Import reads the header first
// because it decides which files are loaded, then changes the blocks in memory and compares them
// with snapshots taken before. Data files are replaced only in the last step, after every check
// has passed and the backups are made, so an error before that leaves them as they were.
const char kExportUsage[] =
    "usage: vudcli export TABLE [DIR]\n"
    "Writes a table of the working directory DIR (default .) to stdout as UTF-8\n"
    "tab-separated text: a header line of column names, then one line per row in file\n"
    "order. TABLE is units, grades, levels, buttons, magic, upgrades, abilities or\n"
    "objecttypes (any letter case). First the columns that say which record a row is, as\n"
    "the data tables show them: file and id (units); file, id, grade or level (from 1),\n"
    "and the unit's nation and charHanName (grades, levels); button (from 1); entry (from\n"
    "0) and name (the magic file's tables). Then the fields, named as in 'vudcli dump', an\n"
    "array as one column per element (groundAttackPoint[0]); the units table ends with\n"
    "commandCount and subMenuCount, the lengths of the unit's two button lists.\n"
    "A field of a list is written as its name (nation Devil, compareOp1 Nil), a hot key as\n"
    "its letter (@ for none), other numbers as decimal integers.\n"
    "Texts are written as text, with \\\\, \\t, \\r and \\n\n"
    "for a backslash, tab, carriage return and newline; a text field whose bytes are not\n"
    "a clean CP949 text followed by zeros is written as \\hex: and the hex of all its\n"
    "bytes. A text holding a double quote, or one a spreadsheet would take for a number,\n"
    "date or formula (digits only, a leading =, +, - or @, a leading or trailing blank),\n"
    "is written in double quotes with its inner quotes doubled.\n"
    "Exits 0, or 2 on an error (an unknown table, a file that cannot be read).\n";

const char kImportUsage[] =
    "usage: vudcli import FILE.tsv [DIR] [--dry-run] [--table TABLE] [--force]\n"
    "Reads a table in the form 'vudcli export' writes (any of its value columns, in any\n"
    "order, with the columns that say which record a row is; rows may be left out),\n"
    "compares it with the files of DIR (default .) and prints each change as\n"
    "'NAME: PATH: OLD -> NEW' (as 'vudcli diff' does). Then it writes every changed file,\n"
    "and only those, each as the editor saves it (the old file copied into\n"
    ".vudtool-backup/ first). The table is known from its columns, or named by --table.\n"
    "A cell in double quotes is read without them (doubled quotes as one) and may hold\n"
    "tabs and line breaks, as spreadsheets write such cells. --dry-run writes nothing.\n"
    "FILE.tsv is UTF-8 (a byte order mark is fine) with LF or CR LF line ends; UTF-16\n"
    "text, lines ended by CR alone and a header line without tabs are told as such.\n"
    "A row is found by its key columns (file or id with grade or level; button; entry or\n"
    "name); a unit's nation and charHanName beside its grades are checked, not written.\n"
    "A field takes what the editor takes: a list's name (any letter case) or its number,\n"
    "a hot key's letter, a number within the field's limits (numberOfGrade 1 to 30,\n"
    "commandCount 0 to 1000, ...); characterId must be the row's own.\n"
    "Errors (a cell that the field does not take, a header naming no\n"
    "column, a row naming no record, a duplicate row, a line with another number of cells,\n"
    "a line longer than 1 MiB) are printed as FILE:LINE:COLUMN: message, up to 50, and\n"
    "nothing is written; a line too long or with more cells than the header, a quoted\n"
    "cell that is not closed, and 1000 errors end the reading. Control characters of\n"
    "the file's text are printed as escapes (\\x1b, \\r).\n"
    "A folder an editor has open (its .vudtool.lock) is not written into; --force writes\n"
    "anyway, and the editor then merges the files it saves with what was imported.\n"
    "Exits 0 on success, 1 with --dry-run when something would change, 2 on an error.\n";

namespace {

namespace fs = std::filesystem;

// Decides which half of Folder is filled: these three tables are spread over many unit files,
// while each of the others sits in one file.
bool UsesUnits(TableKind kind) {
    return kind == TableKind::Units || kind == TableKind::Grades || kind == TableKind::Levels;
}

// One data file of the folder as read.
struct DataFile {
    std::string name;  // as the unit file table or the format names it
    // Where the file was found, which may be spelled differently from name; reading and writing
    // use this, change lines use name.
    fs::path path;
    int version = -1;
    // The content as it is on disk, kept so that Import can leave out a file whose new content
    // would be identical.
    std::vector<std::uint8_t> bytes;
    Loaded loaded;
    // Returns a copy of the loaded block's memory, so a result taken before the import stays as it
    // was while the block is edited. One of the three pointers has to be set: with neither unit
    // nor menu there, mua is dereferenced unchecked.
    std::vector<std::uint8_t> RecordBytes() const {
        const auto copy = [](const auto& block) {
            const std::span<const std::uint8_t> b = BytesOf(block);
            return std::vector<std::uint8_t>(b.begin(), b.end());
        };
        if (loaded.unit) return copy(*loaded.unit);
        if (loaded.menu) return copy(*loaded.menu);
        return copy(*loaded.mua);
    }
    // The JSON form of the block as it stands now, whereas loaded.json is the form at load time.
    // It is made with the version the file was read with, so that a comparison of the two shows
    // edits and not a difference of version.
    Json Dumped() const {
        if (loaded.unit) return UnitToJson(*loaded.unit, version);
        if (loaded.menu) return MenuToJson(*loaded.menu, version);
        return MuaToJson(*loaded.mua, version);
    }
};

// The files a table lives in: every readable unit file by unit index, or the one table file.
struct Folder {
    // A map gives the files in ascending unit index, which is the order of the printed changes,
    // and its elements keep their addresses, which Import relies on when it holds pointers to
    // them.
    std::map<std::int32_t, DataFile> units;
    std::optional<DataFile> table;
};

std::optional<DataFile> ReadDataFile(const fs::path& path, const std::string& name,
                                     const FileFormat& format, std::ostream& err) {
    DataFile file;
    file.name = name;
    file.path = path;
    file.loaded = CliFormatFor(format).load(path, false);
    if (!file.loaded.report.opened) {
        PrintLine(err, path.string() + ": cannot open: " + file.loaded.report.openError);
        return std::nullopt;
    }
    // Issues are printed as warnings and do not by themselves refuse the file; only a failed open
    // or an unknown version does.
    for (const auto& issue : file.loaded.report.issues)
        PrintLine(err, path.string() + ": " + issue.message);
    if (file.loaded.unknownVersion) return std::nullopt;
    file.version = file.loaded.version;
    // A second read, for the raw bytes. Should it fail, the bytes are left empty and the
    // comparison before writing finds a difference.
    file.bytes = ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
    return file;
}

// The folder's files for a table; nothing after an error line.
std::optional<Folder> ReadFolder(const fs::path& dir, TableKind kind, std::ostream& err) {
    Folder folder;
    // Passing an error code selects the overloads that do not throw. Its value is not looked at,
    // since a failed query returns false and so counts as "not a folder" or "not there".
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        PrintLine(err, dir.string() + ": not a folder");
        return std::nullopt;
    }
    // Joining with an empty name adds the trailing separator, so that "data" can be followed
    // directly by a file name.
    const std::string base = (dir / "").string();
    if (UsesUnits(kind)) {
        for (std::int32_t index = 0; index < kCharacterIdCount; ++index) {
            // An empty name marks an index without a unit file.
            if (UnitFileTable[index][0] == '\0') continue;
            const std::string path = ExistingCaseVariant(base + UnitFileTable[index]);
            // A missing unit file is passed over without a message, and one that cannot be read is
            // left out after its error line. A folder with no unit files therefore gives an empty
            // map and not an error, unlike the single table file below, which has to be there.
            if (!fs::exists(path, ec)) continue;
            auto file = ReadDataFile(path, UnitFileTable[index], UnitFormat(), err);
            if (file) folder.units.emplace(index, std::move(*file));
        }
        return folder;
    }
    // The two formats are of different classes, so both are cast to their common base to give the
    // conditional one type.
    const FileFormat& format = kind == TableKind::Buttons
                                   ? static_cast<const FileFormat&>(MenuFormat())
                                   : static_cast<const FileFormat&>(MuaFormat());
    const std::string path = ExistingCaseVariant(base + format.fixedName());
    folder.table = ReadDataFile(path, format.fixedName(), format, err);
    if (!folder.table) return std::nullopt;
    return folder;
}

// The records of a folder's files as the table engine reads them.
class FolderTables final : public TableSource {
public:
    // Keeps a reference, so the Folder must outlive this object and any Table built on it.
    explicit FolderTables(Folder& folder) : folder_(folder) {}
    // Hands out a writable record although the method is const: this is the way an import's edits
    // reach the loaded blocks. Null means that the folder has no readable file for that unit.
    CharacterRecord* Unit(std::int32_t unit) const override {
        const auto found = folder_.units.find(unit);
        return found == folder_.units.end() ? nullptr : found->second.loaded.unit.get();
    }
    MenuTable* Menu() const override {
        return folder_.table ? folder_.table->loaded.menu.get() : nullptr;
    }
    MuaTable* Mua() const override {
        return folder_.table ? folder_.table->loaded.mua.get() : nullptr;
    }

private:
    Folder& folder_;
};

int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CommandArgs split = SplitCommandArgs(args, "");
    if (split.help) {
        out << kExportUsage;
        return kExitOk;
    }
    if (split.words.empty() || split.words.size() > 2) {
        err << kExportUsage;
        return kExitError;
    }
    const std::optional<TableKind> kind = TableOfCommandName(split.words[0]);
    if (!kind) {
        PrintLine(err, "vudcli export: unknown table \"" + split.words[0] + "\"");
        err << kExportUsage;
        return kExitError;
    }
    std::optional<Folder> folder =
        ReadFolder(split.words.size() > 1 ? split.words[1] : ".", *kind, err);
    if (!folder) return kExitError;
    const FolderTables source(*folder);
    const Table table(*kind, source);
    std::vector<std::string> cells;
    std::vector<TabCellKind> kinds;
    // Names and kinds are gathered in one pass so that both have one element per column. The kinds
    // let TabLine quote a text such as 007, which a spreadsheet would turn into a number, while a
    // real number stays bare; the header line is written without them.
    for (int c = 0; c < table.ColumnCount(); ++c) {
        cells.push_back(table.ColumnName(c));
        kinds.push_back(ColumnHoldsText(*kind, c) ? TabCellKind::Text : TabCellKind::Plain);
    }
    out << TabLine(cells) << '\n';
    for (int row = 0; row < table.RowCount(); ++row) {
        // The table's row numbers can include rows with no record behind them, such as those of a
        // unit whose file is not in the folder.
        if (!table.HasData(row)) continue;
        cells.clear();
        for (int c = 0; c < table.ColumnCount(); ++c) cells.push_back(table.CellForm(row, c));
        out << TabLine(cells, kinds) << '\n';
    }
    return kExitOk;
}

// ---- Import ----

int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool help = false, dryRun = false, force = false;
    std::optional<std::string> tableName;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            help = true;
        } else if (args[i] == "--dry-run") {
            dryRun = true;
        } else if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--table" && i + 1 < args.size()) {
            tableName = args[++i];
        } else if (args[i].rfind("--table=", 0) == 0) {
            tableName = args[i].substr(8);
        } else {
            words.push_back(args[i]);
        }
    }
    if (help) {
        out << kImportUsage;
        return kExitOk;
    }
    if (words.empty() || words.size() > 2) {
        err << kImportUsage;
        return kExitError;
    }
    const std::string& tsv = words[0];
    std::optional<TableKind> named;
    // Checked before the file is opened, so a mistyped table name is reported by itself.
    if (tableName) {
        named = TableOfCommandName(*tableName);
        if (!named) {
            PrintLine(err, "vudcli import: unknown table \"" + *tableName + "\"");
            return kExitError;
        }
    }
    // Binary mode hands the line ends to the reader unchanged, which tells LF, CR LF and CR alone
    // apart itself.
    std::ifstream in(tsv, std::ios::binary);
    if (!in) {
        PrintLine(err, tsv + ": cannot open");
        return kExitError;
    }
    // One reader serves both steps: ReadImportTable takes the header from it and StoreImportRows
    // goes on from there, so it must not be used in between.
    TabTextReader text(in);
    if (const char* form = TextFormAdvice(text.Form())) {
        PrintLine(err, tsv + ": " + form);
        err << "nothing was written\n";
        return kExitError;
    }
    std::vector<ImportError> errors;
    // Captures the list by reference, so it prints whatever has been added by the time it is
    // called, and returns the exit code for the caller to pass on. With 53 errors it prints 50
    // lines and then "... and 3 more errors".
    const auto report = [&] {
        const std::size_t shown = std::min<std::size_t>(errors.size(), 50);
        for (std::size_t i = 0; i < shown; ++i) {
            PrintLine(err, tsv + ':' + std::to_string(errors[i].line) + ':' +
                               std::to_string(errors[i].column) + ": " + errors[i].message);
        }
        if (errors.size() > shown) err << "... and " << errors.size() - shown << " more errors\n";
        err << "nothing was written\n";
        return kExitError;
    };
    const std::optional<ImportTable> table = ReadImportTable(text, named, errors);
    if (!table) return report();

    const fs::path dir = words.size() > 1 ? fs::path(words[1]) : fs::path(".");
    std::optional<Folder> folder = ReadFolder(dir, table->kind, err);
    if (!folder) return kExitError;
    // The records before the import, to tell which changed (in file order).
    std::vector<std::pair<const DataFile*, std::vector<std::uint8_t>>> before;
    // The snapshots have to be taken before StoreImportRows, which edits these same blocks. Only
    // one of units and table is filled, so the order of the two lines does not matter.
    for (auto& [index, file] : folder->units) before.emplace_back(&file, file.RecordBytes());
    if (folder->table) before.emplace_back(&*folder->table, folder->table->RecordBytes());

    const FolderTables source(*folder);
    const Table records(table->kind, source);
    // Values are stored as they are read, so with errors the blocks may be half changed. That is
    // harmless only because the next line leaves before anything is compared or written.
    StoreImportRows(*table, text, records, dir.string(), errors);
    if (!errors.empty()) return report();

    // What changed, file by file in file order.
    std::vector<const DataFile*> changed;
    for (const auto& [file, old] : before) {
        // A plain byte comparison sorts out the untouched files first, so the JSON form is built
        // just for those that differ.
        if (file->RecordBytes() == old) continue;
        // The loader's JSON form is the file's as read.
        const std::vector<std::string> lines_ = JsonDifferences(file->loaded.json, file->Dumped());
        for (const std::string& line : lines_) PrintLine(out, file->name + ": " + line);
        // A file counts as changed only if the difference shows in its JSON form. Bytes that
        // differ without giving a line are not written, so no file is replaced without a printed
        // reason.
        if (!lines_.empty()) changed.push_back(file);
    }
    // Nothing is written through a link out of the folder or to nothing: the import is refused
    // before any file is written.
    bool linkOut = false;
    // Goes through all changed files before refusing, so that each such link is named in one run.
    // A dry run passes this check too and fails where the real import would.
    for (const DataFile* file : changed) {
        if (const auto link = LinkLeavingFolder(file->path, dir)) {
            PrintLine(err, file->path.string() + ": " + LinkOutText(*link));
            linkOut = true;
        }
    }
    if (linkOut) {
        err << "nothing was written\n";
        return kExitError;
    }
    // Leaves before the question of whether the folder may be written into, so a dry run also
    // works while an editor has it open.
    if (dryRun) return changed.empty() ? kExitOk : kExitFindings;
    // Asked only when something would be written; an import that changes nothing succeeds even in
    // a folder that is in use.
    if (!changed.empty() && !MayWriteInto(dir, force, err)) {
        err << "nothing was written\n";
        return kExitError;
    }

    // The old files copied first, then every changed file written all or nothing.
    RunBackups backups;
    backups.SetBaseDirectory((dir / "").string());
    std::vector<std::vector<std::uint8_t>> contents;
    std::vector<const DataFile*> written;
    std::vector<std::string> targets;
    for (const DataFile* file : changed) {
        std::vector<std::uint8_t> bytes;
        // One of the three pointers is set for a loaded file, so these lines act as a choice and
        // just one of them fills bytes.
        if (file->loaded.unit) bytes = UnitFormat().Write(*file->loaded.unit);
        if (file->loaded.menu) bytes = MenuFormat().Write(*file->loaded.menu);
        if (file->loaded.mua) bytes = MuaFormat().Write(*file->loaded.mua);
        // The edited block can still come out as the bytes already on disk; such a file needs
        // neither a backup nor a write.
        if (bytes == file->bytes) continue;
        // The three lists grow together and share one index, which also links them to the backup
        // reasons and the write errors below. Adding to one alone would put messages and contents
        // on the wrong file.
        contents.push_back(std::move(bytes));
        written.push_back(file);
        targets.push_back(file->path.string());
    }
    // Every backup is attempted before the first file is replaced, so a failure here still leaves
    // all the data files untouched. An empty reason means that the copy was made.
    const std::vector<std::string> reasons = backups.BeforeReplacingAll(targets);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (reasons[i].empty()) continue;
        PrintLine(err, targets[i] + ": no backup could be made: " + reasons[i]);
        err << "nothing was written\n";
        return kExitError;
    }
    std::vector<FileCommit> commits;
    for (std::size_t i = 0; i < written.size(); ++i)
        commits.push_back({written[i]->path, contents[i], dir, false});
    // All files go in as one batch rather than one by one, so that a failure partway is handled
    // for the whole set.
    const BatchResult result = CommitFiles(commits);
    if (!result.ok) {
        for (std::size_t i = 0; i < written.size(); ++i) {
            // The errors run parallel to the files, with an empty text for one that has none of
            // its own; the note is about the batch as a whole.
            if (!result.errors[i].empty())
                PrintLine(err, written[i]->path.string() + ": cannot write: " + result.errors[i]);
        }
        if (!result.note.empty()) err << result.note << "\n";
        return kExitError;
    }
    return kExitOk;
}

}  // namespace

// The entry point seen from outside; Export itself is local to this file and decides the exit
// code.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Export(args, out, err);
}

int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Import(args, out, err);
}

}  // namespace vud::cli
