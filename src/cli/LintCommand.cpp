// `vudcli lint [DIR]`: what the editor cannot show, or what points nowhere, in a working
// directory, read as the editor reads it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "cli/JsonPaths.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "data/CharacterRecord.h"
#include "data/MuaTable.h"
#include "data/SpriteFile.h"

namespace vud::cli {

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
    "    Button page numbers them.\n"
    "Exits 0 with no finding, 1 with findings, 2 when DIR cannot be read.\n";

namespace {

namespace fs = std::filesystem;

enum class Rule { Range, Icon };

// Fields by their path with the indices left out: "grades[].charBigFace"; the format by name.
struct FieldRule {
    const char* format;
    const char* field;
    Rule rule;
    int lo = 0, hi = 0;
};

constexpr FieldRule kFieldRules[] = {
    {"vud", "nation", Rule::Range, NationHuman, NationResource},
    {"vud", "objectStyle", Rule::Range, 0, 1},
    {"vud", "objectStyleLayer", Rule::Range, 0, 2},
    {"vud", "attackStyle", Rule::Range, 0, 3},
    {"vud", "useManaFlag", Rule::Range, 0, 1},
    {"vud", "grades[].charBigFace", Rule::Icon},
    {"vud", "grades[].charSmallFace", Rule::Icon},
    {"jtp", "magicEntries[].magicStyleA", Rule::Range, 0, kMagicStyleCount - 1},
    {"jtp", "magicEntries[].magicStyleB", Rule::Range, 0, kMagicStyleCount - 1},
    {"jtp", "abilityEntries[].magicStyleA", Rule::Range, 0, kMagicStyleCount - 1},
    {"jtp", "abilityEntries[].magicStyleB", Rule::Range, 0, kMagicStyleCount - 1},
    {"jtp", "objectTypeRecords[].sizeClass", Rule::Range, 0, kSizeClassCount - 1},
    {"wbx", "buttons[].imageIndex", Rule::Icon},
    {"wbx", "buttons[].cmdHotkey", Rule::Range, -1, 25},
    {"wbx", "buttons[].compareOp1", Rule::Range, -1, 5},
    {"wbx", "buttons[].joinOp1", Rule::Range, 0, 1},
    {"wbx", "buttons[].compareOp2", Rule::Range, -1, 5},
    {"wbx", "buttons[].joinOp2", Rule::Range, 0, 1},
    {"wbx", "buttons[].compareOp3", Rule::Range, -1, 5},
    {"wbx", "buttons[].joinOp3", Rule::Range, 0, 1},
    {"wbx", "buttons[].compareOp4", Rule::Range, -1, 5},
};

const FieldRule* RuleFor(const FileFormat& format, const std::string& field) {
    for (const FieldRule& r : kFieldRules)
        if (std::string_view(r.format) == format.name() && field == r.field) return &r;
    return nullptr;
}

// fn(path, field, value) for every value in the dump's key order; field is the path without its
// indices.
template <typename Fn>
void ForEachJsonValue(const Json& v, const std::string& path, const std::string& field, Fn& fn) {
    if (IsJsonValue(v)) {
        fn(path, field, v);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            ForEachJsonValue(*it, JsonMember(path, it.key()), JsonMember(field, it.key()), fn);
    } else {
        for (std::size_t i = 0; i < v.size(); ++i)
            ForEachJsonValue(v[i], JsonElement(path, i), field + "[]", fn);
    }
}

class Linter {
public:
    explicit Linter(fs::path dir) : dir_(std::move(dir)) {}

    // False when the folder cannot be read (the reason in error).
    bool Run(std::string& error) {
        std::set<std::string> files;
        std::error_code ec;
        fs::directory_iterator it(dir_, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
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
            const std::string found =
                fs::path(ExistingCaseVariant((dir_ / name).string())).filename().string();
            if (files.count(found))
                LintFile(found, *CliFormatOf(found));
            else
                Add(name, "missing");
        }
        LintUnitFiles(files);

        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) { return a.file < b.file; });
        return true;
    }

    void Print(std::ostream& out) const {
        for (const Finding& f : findings_) out << f.file << ": " << f.text << "\n";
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
            int row = -1;
            for (int r = 0; r < kCharacterIdCount && row < 0; ++r)
                if (UnitFileTable[r][0] && EqualIgnoringAsciiCase(name, UnitFileTable[r])) row = r;
            if (row < 0)
                Add(name, "not a unit of the table");
            else
                byRow[row].push_back(name);
        }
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
                for (const std::string& n : names)
                    Add(n, "one unit in " + std::to_string(names.size()) +
                               " files whose names differ only in letter case: " + list +
                               " (the editor reads " + read + ")");
            }
            LintFile(read, CliFormatFor(UnitFormat()));
        }
    }

    void LintFile(const std::string& name, const CliFormat& format) {
        const Loaded l = format.load(dir_ / name, false);
        if (!l.report.opened) {
            Add(name, "cannot open: " + l.report.openError);
            return;
        }
        for (const auto& issue : l.report.issues) Add(name, issue.message);
        if (l.unknownVersion || l.json.is_null()) return;
        if (&format.format == &IconFormat()) {
            iconCount_ = 0;
            for (const auto& group : l.json.at("groups"))
                *iconCount_ += static_cast<std::int64_t>(group.at("frames").size());
            return;
        }
        if (l.menu) {
            // Only the buttons the file holds whole: those after where it ends are defaults.
            std::int64_t held = std::clamp(l.menu->buttonCount, 0, kMaxButtons);
            for (const ReadIssue& issue : l.report.issues) {
                if (issue.kind == ReadIssueKind::EndsEarly)
                    held = std::min<std::int64_t>(
                        held, std::max<std::int64_t>(0, (std::int64_t(issue.offset) - 56) / 512));
            }
            buttonHotkeys_.clear();
            for (std::int64_t b = 0; b < held; ++b)
                buttonHotkeys_.push_back(l.menu->buttons[b].cmdHotkey);
        }
        auto check = [&](const std::string& path, const std::string& field, const Json& v) {
            const FieldRule* rule = RuleFor(format.format, field);
            if (!rule || !v.is_number_integer()) return;
            const std::int64_t x = v.get<std::int64_t>();
            switch (rule->rule) {
                case Rule::Range:
                    if (x < rule->lo || x > rule->hi)
                        Add(name, path + ": " + std::to_string(x) + " is outside " +
                                      std::to_string(rule->lo) + " to " + std::to_string(rule->hi));
                    break;
                case Rule::Icon:
                    if (iconCount_ && (x < 0 || x >= *iconCount_))
                        Add(name, path + ": " + std::to_string(x) + " is not an icon of " +
                                      kSpriteFileName +
                                      (*iconCount_ == 0
                                           ? std::string(", which has none")
                                           : " (0 to " + std::to_string(*iconCount_ - 1) + ")"));
                    break;
            }
        };
        ForEachJsonValue(l.json, "", "", check);
        if (l.unit) {
            LintHotkeys(name, "commandButtonIndex", l.unit->commandButtonIndex,
                        l.unit->commandCount);
            LintHotkeys(name, "subMenuButtonIndex", l.unit->subMenuButtonIndex,
                        l.unit->subMenuCount);
        }
    }

    // Buttons of one list that share a hot key: one finding per key, naming the buttons as the
    // Button page numbers them. Entries naming no button in use and repeats of one button are
    // passed over.
    void LintHotkeys(const std::string& name, const char* list, const std::int32_t* entries,
                     std::int32_t count) {
        std::map<std::int32_t, std::vector<std::int32_t>> byKey;  // key -> buttons, in list order
        for (std::int32_t i = 0; i < std::clamp(count, 0, kMaxListEntries); ++i) {
            const std::int32_t button = entries[i];
            if (button < 0 || button >= static_cast<std::int32_t>(buttonHotkeys_.size())) continue;
            const std::int32_t key = buttonHotkeys_[static_cast<std::size_t>(button)];
            if (key < 0 || key > 25) continue;
            auto& buttons = byKey[key];
            if (std::find(buttons.begin(), buttons.end(), button) == buttons.end())
                buttons.push_back(button);
        }
        for (const auto& [key, buttons] : byKey) {
            if (buttons.size() < 2) continue;
            std::string named;
            for (std::size_t k = 0; k < buttons.size(); ++k) {
                if (k > 0) named += k + 1 == buttons.size() ? " and " : ", ";
                named += std::to_string(buttons[k] + 1);
            }
            Add(name, std::string(list) + ": buttons " + named + " share hot key " +
                          static_cast<char>('A' + key));
        }
    }

    fs::path dir_;
    std::vector<Finding> findings_;
    std::optional<std::int64_t> iconCount_;    // when MenuIcon.ure could be read
    std::vector<std::int32_t> buttonHotkeys_;  // of the buttons in use, once the menu file is read
};

}  // namespace

int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) {
        err << "usage: vudcli lint [DIR] ('vudcli lint --help' explains the output)\n";
        return kExitError;
    }
    const fs::path dir = args.empty() ? fs::path(".") : fs::path(args[0]);
    Linter linter(dir);
    std::string error;
    if (!linter.Run(error)) {
        err << dir.string() << ": cannot read the folder: " << error << "\n";
        return kExitError;
    }
    linter.Print(out);
    return linter.empty() ? kExitOk : kExitFindings;
}

}  // namespace vud::cli
