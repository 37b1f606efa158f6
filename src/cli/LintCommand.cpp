// `vudcli lint [DIR]`: what the editor cannot show, or what points nowhere, in a working
// directory, read as the editor reads it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "core/DataRules.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "core/ReadChecks.h"
#include "data/CharacterRecord.h"
#include "data/MuaTable.h"
#include "data/SpriteFile.h"

namespace vud::cli {

// The ranges are plain text that nothing here ties to the checks, so a changed limit in the rules
// needs a change here too.
const char kLintUsage[] =
    "usage: vudcli lint [DIR]\n"
    "Reads the working directory DIR (default: the current one) as the editor does: the unit\n"
    "files named by the unit file table, QovButton.wbx, QovMUA.jtp and MenuIcon.ure, each in\n"
    "any letter case (an exact match wins). Prints one line per finding, sorted by file\n"
    "name and then in the dump's key order:\n"
    "  FILE: PATH: message   a field; PATH is the dump's path (grades[0].charBigFace)\n"
    "  FILE: message         the whole file\n"
    "FILE is the name found in DIR, or the expected name of a missing file. Findings:\n"
    "  - what 'vudcli check' reports for these files, among them a unit file whose\n"
    "    characterId is not its row of the unit file table;\n"
    "  - icon indices outside the icons of MenuIcon.ure: charBigFace and charSmallFace of the\n"
    "    grades in use, imageIndex of the buttons in use;\n"
    "  - values the editor's lists and buttons cannot show: nation 0 to 5, objectStyle 0 to 1,\n"
    "    objectStyleLayer 0 to 2, attackStyle 0 to 3, useManaFlag 0 to 1; magicStyleA and\n"
    "    magicStyleB 0 to 9; sizeClass 0 to 6; compareOp1 to compareOp4 -1 to 5, joinOp1 to\n"
    "    joinOp3 0 to 1, cmdHotkey -1 to 25;\n"
    "  - 'missing': a unit of the table (or one of the three fixed files) without a file;\n"
    "  - 'not a unit of the table': a .vud file that no row names;\n"
    "  - two or more files of one unit whose names differ only in letter case (each named);\n"
    "  - buttons of one unit's command list (or of its sub-menu list) that share a hot key:\n"
    "    'FILE: commandButtonIndex: buttons 3 and 13 share hot key K', buttons numbered as the\n"
    "    Button page numbers them;\n"
    "  - entries of a unit's command or sub-menu list that name no button of QovButton.wbx:\n"
    "    'FILE: commandButtonIndex[2]: 60 names no button: QovButton.wbx has buttons 1 to 48\n"
    "    (indices 0 to 47)', the lists storing indices from 0 for buttons counted from 1;\n"
    "  - values the editor does not take (the limits of the field schema): a count of grades or\n"
    "    levels outside 1 to 30, of list entries outside 0 to 1000, a list's field outside its\n"
    "    list: 'FILE: numberOfGrade: 0 is outside 1 to 30'.\n"
    "The editor's problems list (F8) applies the same rules to the data it holds.\n"
    "Exits 0 with no finding, 1 with findings, 2 when DIR cannot be read.\n";

namespace {

namespace fs = std::filesystem;

// Collects findings in Run, which must come before Print and empty. It checks the fixed files
// first and keeps what later checks need from them in context_, then goes through the unit files.
class Linter {
public:
    explicit Linter(fs::path dir) : dir_(std::move(dir)) {}

    // False when the folder cannot be read (the reason in error).
    bool Run(std::string& error) {
        // Holds the exact names of the entries that are not folders, in byte order, so a folder
        // called like a data file does not count as that file.
        std::set<std::string> files;
        std::error_code ec;
        fs::directory_iterator it(dir_, ec);
        // increment(ec) reports trouble through ec and does not throw. An error partway also ends
        // the loop and makes Run fail, so a half-read folder gives no findings.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // A separate error code, so one entry whose type cannot be read does not end the scan.
            // Such an entry is kept as a file.
            std::error_code typeError;
            if (!it->is_directory(typeError)) files.insert(it->path().filename().string());
        }
        if (ec) {
            error = ec.message();
            return false;
        }

        // The icon file first: the other files' icon indices are checked against it.
        for (const FileFormat* format : {static_cast<const FileFormat*>(&IconFormat()),
                                         static_cast<const FileFormat*>(&MenuFormat()),
                                         static_cast<const FileFormat*>(&MuaFormat())}) {
            const char* name = format->fixedName();
            // The name as it is spelled in the folder, which is the one findings should show. If
            // it is not in files, the expected name is reported as missing.
            const std::string found =
                fs::path(ExistingCaseVariant((dir_ / name).string())).filename().string();
            if (files.count(found))
                LintFile(found, *CliFormatOf(found));
            else
                Add(name, "missing");
        }
        // Runs after the fixed files, because the unit rules use the icon count and the menu
        // stored in context_.
        LintUnitFiles(files);

        // Only file names are compared, and the stable sort keeps each file's findings in the
        // order they were added, which is read issues before rule problems.
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) { return a.file < b.file; });
        return true;
    }

    void Print(std::ostream& out) const {
        for (const Finding& f : findings_) PrintLine(out, f.file + ": " + f.text);
    }
    bool empty() const { return findings_.empty(); }

private:
    struct Finding {
        std::string file, text;
    };

    void Add(const std::string& file, std::string text) {
        findings_.push_back({file, std::move(text)});
    }

    void LintUnitFiles(const std::set<std::string>& files) {
        std::map<int, std::vector<std::string>> byRow;  // names in byte order
        for (const std::string& name : files) {
            if (!UnitFormat().Matches(name)) continue;
            // Stays -1 when no row matches. The loop condition stops at the first row that does,
            // and rows with an empty name are skipped.
            int row = -1;
            for (int r = 0; r < kCharacterIdCount && row < 0; ++r)
                if (UnitFileTable[r][0] && EqualIgnoringAsciiCase(name, UnitFileTable[r])) row = r;
            if (row < 0)
                Add(name, "not a unit of the table");
            else
                byRow[row].push_back(name);
        }
        // Walks the table and not the folder, so that a row without a file is noticed.
        for (int r = 0; r < kCharacterIdCount; ++r) {
            if (!UnitFileTable[r][0]) continue;
            auto found = byRow.find(r);
            if (found == byRow.end()) {
                Add(UnitFileTable[r], "missing");
                continue;
            }
            // The file the editor reads: the exact name, or else the first variant.
            const std::string read =
                fs::path(ExistingCaseVariant((dir_ / UnitFileTable[r]).string()))
                    .filename()
                    .string();
            const std::vector<std::string>& names = found->second;
            if (names.size() > 1) {
                std::string list;
                for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
                // Each file gets the finding under its own name, so two variants of one unit give
                // two lines, both with the full list.
                for (const std::string& n : names)
                    Add(n, "one unit in " + std::to_string(names.size()) +
                               " files whose names differ only in letter case: " + list +
                               " (the editor reads " + read + ")");
            }
            // Only the variant the editor reads has its contents checked. The others get no more
            // than the finding above.
            LintFile(read, CliFormatFor(UnitFormat()));
        }
    }

    void LintFile(const std::string& name, const CliFormat& format) {
        Loaded l = format.load(dir_ / name, false);
        // With nothing loaded there is nothing more to check, so this is the file's only finding
        // from here.
        if (!l.report.opened) {
            Add(name, "cannot open: " + l.report.openError);
            return;
        }
        for (const auto& issue : l.report.issues) {
            // A unit that is not its row's is one of the data rules below.
            if (issue.kind != ReadIssueKind::NotItsOwn) Add(name, issue.message);
        }
        // The read issues added above stay. The rules are skipped because they need decoded data.
        if (l.unknownVersion || l.json.is_null()) return;
        std::vector<Problem> problems;
        if (&format.format == &IconFormat()) {
            // Set to 0 before frames are added. Groups of 10 and 6 frames give 16. If the icon
            // file is missing or not decoded, this line is not reached and the count stays as
            // RuleContext starts it.
            context_.iconCount = 0;
            for (const auto& group : l.json.at("groups"))
                *context_.iconCount += static_cast<std::int64_t>(group.at("frames").size());
        } else if (l.menu) {
            // Only the buttons the file holds whole: those after where it ends are defaults.
            std::int64_t held = std::clamp(l.menu->buttonCount, 0, kMaxButtons);
            // If the file ends at offset 1692, (1692 - 56) / 512 gives 3, so three whole buttons
            // are held and the cut one is left out. The cast to a signed type keeps an offset
            // below 56 from wrapping to a huge number, and with several such issues the smallest
            // result counts.
            for (const ReadIssue& issue : l.report.issues) {
                if (issue.kind == ReadIssueKind::EndsEarly)
                    held = std::min<std::int64_t>(
                        held, std::max<std::int64_t>(0, (std::int64_t(issue.offset) - 56) / 512));
            }
            // context_.menu is a plain pointer that the unit files checked later still use, while
            // l ends with this call. The table therefore moves into a member that lives as long as
            // the linter.
            menu_ = std::move(l.menu);
            context_.menu = menu_.get();
            context_.buttonsHeld = static_cast<std::int32_t>(held);
            CheckMenuRules(*menu_, name, context_, problems);
        } else if (l.mua) {
            CheckMuaRules(*l.mua, name, problems);
        } else if (l.unit) {
            // Passes both the id stored in the record and the row found from the file name, so the
            // rule can compare them.
            CheckUnitRules(*l.unit, l.unit->characterId, UnitRowOfFileName(name), name, context_,
                           problems);
        }
        // A problem without a path concerns the whole file and is printed without a field name.
        for (const Problem& p : problems)
            Add(name, p.path.empty() ? p.message : p.path + ": " + p.message);
    }

    fs::path dir_;
    std::vector<Finding> findings_;
    RuleContext context_;  // what MenuIcon.ure and QovButton.wbx hold, once read
    // Owns the table that context_.menu points to. Replacing it means setting that pointer again.
    std::unique_ptr<MenuTable> menu_;
};

}  // namespace

int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) {
        err << "usage: vudcli lint [DIR] ('vudcli lint --help' explains the output)\n";
        return kExitError;
    }
    // Without an argument the current folder is checked.
    const fs::path dir = args.empty() ? fs::path(".") : fs::path(args[0]);
    Linter linter(dir);
    std::string error;
    // Run fails only when the folder cannot be listed, and then nothing goes to out. A data file
    // that is missing or cannot be opened is a finding instead.
    if (!linter.Run(error)) {
        PrintLine(err, dir.string() + ": cannot read the folder: " + error);
        return kExitError;
    }
    linter.Print(out);
    // A missing file counts like any other finding here, so an empty folder ends with
    // kExitFindings and not with kExitError.
    return linter.empty() ? kExitOk : kExitFindings;
}

}  // namespace vud::cli
