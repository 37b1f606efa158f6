// `vudcli merge [--name PATH] BASE OURS THEIRS [-o OUT]`: a three-way merge of a unit, menu or
// magic file, field by field (core/RecordMerge.h), usable as git's merge driver.

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "core/RecordMerge.h"
#include "data/FileIo.h"

namespace vud::cli {

// Merges three versions of one record file in memory and saves the result as one file.
// RunMergeCommand settles the paths and the format, then picks the MergeFiles instance for that
// format's block type. MergeFiles has ReadVersion turn each file into a block, goes on only when
// all three are there, and prints the conflicts once the save has succeeded. Conflict lines go to
// out, reader warnings and errors to err, so a script can read the conflicts by themselves.
const char kMergeUsage[] =
    "usage: vudcli merge [--name PATH] BASE OURS THEIRS [-o OUT]\n"
    "Merges what OURS and THEIRS each changed since BASE, three versions of one unit,\n"
    "menu or magic file (.vud, .wbx, .jtp), field by field as 'vudcli dump' shows them:\n"
    "every value, every array element, a text as a whole, every field of every grade,\n"
    "level, button or magic file entry, every entry of a unit's button lists. A field one\n"
    "side changed takes that side's value; both sides' same change is taken once. A count\n"
    "(numberOfGrade, buttonCount, ...) comes with the entries it adds or removes.\n"
    "A field both sides changed differently is a conflict: OUT keeps OURS there, and\n"
    "stdout gets one line per conflict, in the dump's order, named as 'vudcli diff' names\n"
    "fields:\n"
    "  PATH: base B, ours O, theirs T    grades[1].hitPoint: base 260, ours 300, theirs 310\n"
    "A count is named by its record field; an entry that one side removes while the other\n"
    "changes it makes the count a conflict, with the entries in parentheses after it.\n"
    "OUT (default OURS) is written whole or not at all, in the newest layout.\n"
    "--name PATH: the file's real name, whose extension says its kind (git's %P; the three\n"
    "files are then read as that kind whatever their names). Without it the kind is\n"
    "OURS's extension, and BASE and THEIRS must have it too. An empty BASE stands for a\n"
    "file of defaults (a file both sides added). Reader warnings go to stderr.\n"
    "As git's merge driver: git config merge.vudtool.driver 'vudcli merge --name %P %O %A %B'\n"
    "Exits 0 when merged without conflicts, 1 with conflicts, 2 on an error (a file that\n"
    "cannot be read, ends early or has an unknown version, files of different kinds, a\n"
    "kind that is not merged, OUT that cannot be written); nothing is written on an error.\n";

namespace {

namespace fs = std::filesystem;

// Kept to one line because it is appended to argument errors, which are printed as single lines.
const char kShortUsage[] = "usage: vudcli merge [--name PATH] BASE OURS THEIRS [-o OUT]";

// One of the three versions read as the editor reads it; nothing after an error line. Reader
// warnings go to err, and a file that ends early or has an unknown version is refused: merging
// it would write the defaults that stand for what it lacks. An empty BASE is the block's defaults.
template <typename Block>
std::unique_ptr<Block> ReadVersion(const RecordFormat<Block>& format, const fs::path& path,
                                   bool emptyIsDefaults, std::ostream& err) {
    std::string error;
    const auto bytes = ReadWholeFile(path, &error);
    if (!bytes) {
        PrintLine(err, path.string() + ": cannot open: " + error);
        return nullptr;
    }
    // The reset has to come before the read: a zero-length BASE returns with nothing but these
    // defaults, and the merge then counts every value that differs from them as a change.
    auto block = std::make_unique<Block>();
    format.Reset(*block);
    if (emptyIsDefaults && bytes->empty()) return block;
    const FormatRead file = format.Read(*bytes, *block);
    // Starts from the reader's own verdict and can only turn true. The loop does not stop at a
    // fatal issue, so the user sees every issue of the file and not just the first.
    bool refused = !file.read;
    for (const auto& issue : file.report.issues) {
        const bool fatal =
            issue.kind == ReadIssueKind::EndsEarly || issue.kind == ReadIssueKind::UnknownVersion;
        PrintLine(err, path.string() + ": " + issue.message + (fatal ? "; not merged" : ""));
        refused = refused || fatal;
    }
    // The move is needed because a unique_ptr cannot be copied, and as an operand of the
    // conditional it is not moved by itself as a plain return would be.
    return refused ? nullptr : std::move(block);
}

std::string ConflictLine(const MergeLeaf& leaf) {
    std::string line =
        leaf.path + ": base " + leaf.base + ", ours " + leaf.ours + ", theirs " + leaf.theirs;
    if (!leaf.note.empty()) line += " (" + leaf.note + ")";
    return line;
}

template <typename Block>
int MergeFiles(const RecordFormat<Block>& format, const fs::path& basePath,
               const fs::path& oursPath, const fs::path& theirsPath, const fs::path& outPath,
               std::ostream& out, std::ostream& err) {
    // All three are read before any is checked, so one run reports the problems of every file.
    // Only BASE may be empty; an empty OURS or THEIRS goes to the format's reader like any other
    // content.
    auto base = ReadVersion(format, basePath, true, err);
    auto ours = ReadVersion(format, oursPath, false, err);
    auto theirs = ReadVersion(format, theirsPath, false, err);
    if (!base || !ours || !theirs) return kExitError;
    const MergeResult<Block> result = MergeRecords(*base, *ours, *theirs);
    // A merge with conflicts is saved too; only the exit code and the printed lines tell it from
    // one without. The target may be OURS itself, since its content is already in memory by now.
    // Saving comes before printing, so a failed save leaves out without conflict lines.
    const SaveResult saved = CommitFile(outPath, format.Write(*result.merged));
    if (!saved) {
        PrintLine(err, outPath.string() + ": cannot save: " + saved.error);
        return kExitError;
    }
    for (const MergeLeaf& conflict : result.conflicts) PrintLine(out, ConflictLine(conflict));
    return result.conflicts.empty() ? kExitOk : kExitFindings;
}

}  // namespace

int RunMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<fs::path> name, outPath;
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The next argument is taken as the path whatever it looks like, so a path starting with a
        // dash can be given here. When an option is repeated the last one counts.
        if (a == "--name" || a == "-o") {
            if (i + 1 == args.size()) {
                PrintLine(err, "vudcli: " + a + " needs a path; " + kShortUsage);
                return kExitError;
            }
            (a == "-o" ? outPath : name) = args[++i];
        } else if (a.rfind("--name=", 0) == 0) {
            // 7 is the length of "--name=".
            name = a.substr(7);
        } else if (a.size() > 1 && a[0] == '-') {
            // Only arguments longer than a lone dash come here; "-" itself is kept as a file name.
            PrintLine(err, "vudcli: merge has no option " + a + "; " + kShortUsage);
            return kExitError;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 3) {
        PrintLine(err, std::string("vudcli: merge takes three files; ") + kShortUsage);
        return kExitError;
    }
    const fs::path &basePath = files[0], &oursPath = files[1], &theirsPath = files[2];

    // The kind: from --name, else from OURS, which BASE and THEIRS must share.
    const fs::path& kindPath = name ? *name : oursPath;
    // The result is a pointer to a shared format entry, and the checks below compare addresses
    // rather than contents.
    const CliFormat* format = CliFormatOf(kindPath);
    if (!format) {
        PrintLine(err, kindPath.string() +
                           ": unknown extension (merges .vud, .jtp and .wbx; --name PATH gives "
                           "the kind of files named otherwise)");
        return kExitError;
    }
    if (&format->format == &IconFormat()) {
        PrintLine(err, kindPath.string() + ": icon files are not merged (only .vud, .jtp, .wbx)");
        return kExitError;
    }
    // With --name the names of the three files are not looked at, as git hands a merge driver
    // temporary files without the real extension.
    if (!name) {
        for (const fs::path* other : {&basePath, &theirsPath}) {
            // An unknown extension gives null, which also differs from the format found for OURS,
            // so such a file is refused here as well.
            if (CliFormatOf(*other) != format) {
                PrintLine(err, oursPath.string() + " and " + other->string() +
                                   " are different kinds of file; merge three files of one kind "
                                   "(or name their kind with --name PATH)");
                return kExitError;
            }
        }
    }

    const fs::path target = outPath ? *outPath : oursPath;
    const FileFormat& f = format->format;
    // The block type is a template argument and has to be fixed at compile time, hence one call
    // per kind. The last return takes magic files without a test because icon files were turned
    // away above; a new format would need its own branch before it.
    if (&f == &UnitFormat())
        return MergeFiles(UnitFormat(), basePath, oursPath, theirsPath, target, out, err);
    if (&f == &MenuFormat())
        return MergeFiles(MenuFormat(), basePath, oursPath, theirsPath, target, out, err);
    return MergeFiles(MuaFormat(), basePath, oursPath, theirsPath, target, out, err);
}

}  // namespace vud::cli
