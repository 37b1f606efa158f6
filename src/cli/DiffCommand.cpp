// `vudcli diff OLD NEW`: what differs between two data files, or two folders of them, compared
// in the JSON form that `vudcli dump` prints.

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "cli/JsonPaths.h"
#include "data/FileIo.h"

namespace vud::cli {

// Compares two data files, or two folders of them, and prints one line per difference.
// RunDiffCommand sorts out the arguments and picks either DiffFiles or DiffFolders, which calls
// DiffFiles for each name found on both sides. DiffFiles loads both files as JSON, lets DiffJson
// walk the two trees together, and looks at the raw bytes only when the trees agree. Differences
// go to out, warnings and errors to err. An empty optional means an error already dealt with on
// the way up, while an empty list of lines means no difference.
const char kDiffUsage[] =
    "usage: vudcli diff OLD NEW\n"
    "Compares two files of one kind (.vud, .jtp, .wbx, .ure) as 'vudcli dump' shows them, or\n"
    "two folders of such files, and prints one line per difference in the dump's key order:\n"
    "  PATH: OLDVALUE -> NEWVALUE   a value that differs; PATH is the dump's path\n"
    "                               (version, grades[2].hitPoint, buttons[4].cmdInfo) and the\n"
    "                               values are compact JSON (45, \"PEASANT\", "
    "{\"hex\":\"4142...\"})\n"
    "  PATH[i]: added               an entry only NEW has (more grades, buttons, entries)\n"
    "  PATH[i]: removed             an entry only OLD has\n"
    "  (the files differ outside the fields shown: ...)\n"
    "                               the dumps are the same but the bytes are not (a header\n"
    "                               text, bytes after the data, entries past a capacity)\n"
    "Icon files are compared with their packed pixel and opacity streams (dump --frames).\n"
    "Two folders: every file of the four kinds in either folder (not in subfolders), by name in\n"
    "byte order. The lines of a file in both start with 'NAME: '; a file in one folder only\n"
    "gives 'NAME: added' or 'NAME: removed'.\n"
    "Reader warnings go to stderr. Exits 0 when nothing differs (and prints nothing), 1 when\n"
    "something differs, 2 on an error: a file or folder that cannot be read, a file and a\n"
    "folder, two kinds of file, an unknown extension.\n";

namespace {

namespace fs = std::filesystem;

// Indent -1 keeps the value on one line. The replace handler substitutes bytes that are not valid
// UTF-8, where the default handler would throw.
std::string Compact(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends to lines in walking order and recurses only while both sides are containers of the same
// sort. A member or element found on one side gives a single line, without its contents.
void DiffJson(const std::string& path, const Json& a, const Json& b,
              std::vector<std::string>& lines) {
    if (!IsJsonValue(a) && !IsJsonValue(b) && a.is_object() == b.is_object()) {
        if (a.is_object()) {
            // OLD's keys come first, in OLD's order; keys that only NEW has follow after them.
            for (auto it = a.begin(); it != a.end(); ++it) {
                auto other = b.find(it.key());
                if (other == b.end())
                    lines.push_back(JsonMember(path, it.key()) + ": removed");
                else
                    DiffJson(JsonMember(path, it.key()), *it, *other, lines);
            }
            for (auto it = b.begin(); it != b.end(); ++it)
                if (!a.contains(it.key())) lines.push_back(JsonMember(path, it.key()) + ": added");
            return;
        }
        // Elements are matched by position, not by content. Putting 9 in front of [1, 2] therefore
        // reports [0] as 1 -> 9, [1] as 2 -> 1 and [2] as added.
        const std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i) DiffJson(JsonElement(path, i), a[i], b[i], lines);
        for (std::size_t i = common; i < a.size(); ++i)
            lines.push_back(JsonElement(path, i) + ": removed");
        for (std::size_t i = common; i < b.size(); ++i)
            lines.push_back(JsonElement(path, i) + ": added");
        return;
    }
    // Also reached when the two sides are of different sorts, such as an array against an object;
    // both are then printed whole.
    if (a != b) lines.push_back(path + ": " + Compact(a) + " -> " + Compact(b));
}

}  // namespace

// Starts with an empty path, so the paths in the lines begin at the top-level keys. The result is
// empty when nothing differs.
std::vector<std::string> JsonDifferences(const Json& a, const Json& b) {
    std::vector<std::string> lines;
    DiffJson("", a, b, lines);
    return lines;
}

namespace {

// The JSON form of one file, or nothing after an error line on err. Reader warnings go to err.
std::optional<Json> ReadAsDumped(const fs::path& path, const CliFormat& format, std::ostream& err) {
    Loaded l = format.load(path, true);
    if (!l.report.opened) {
        PrintLine(err, path.string() + ": cannot open: " + l.report.openError);
        return std::nullopt;
    }
    // Issues do not stop the comparison. They are printed before the version check because that
    // check returns without a message of its own.
    for (const auto& issue : l.report.issues) PrintLine(err, path.string() + ": " + issue.message);
    if (l.unknownVersion) return std::nullopt;
    return std::move(l.json);
}

// The difference lines of two files of one format; nothing when either cannot be read.
std::optional<std::vector<std::string>> DiffFiles(const fs::path& oldPath, const fs::path& newPath,
                                                  const CliFormat& format, std::ostream& err) {
    // When the old file fails, the new one is not read, so just the first failure is reported.
    auto a = ReadAsDumped(oldPath, format, err);
    if (!a) return std::nullopt;
    auto b = ReadAsDumped(newPath, format, err);
    if (!b) return std::nullopt;
    std::vector<std::string> lines;
    DiffJson("", *a, *b, lines);
    // With a difference already listed, the raw bytes are not compared, and bytes outside the
    // fields go unmentioned.
    if (lines.empty()) {
        // Bytes the dump does not show: a header text, bytes after the data, entries past a
        // count's capacity.
        const auto oldBytes = ReadWholeFile(oldPath), newBytes = ReadWholeFile(newPath);
        if (oldBytes && newBytes && *oldBytes != *newBytes) {
            // With both ends given, the search stops at the end of the shorter file. If 100 bytes
            // are followed by 20 more in the other file and are otherwise equal, the result is
            // "first at byte 100". Offsets count from 0.
            const auto first = std::mismatch(oldBytes->begin(), oldBytes->end(), newBytes->begin(),
                                             newBytes->end());
            const auto at = static_cast<std::size_t>(first.first - oldBytes->begin());
            std::string what = oldBytes->size() == newBytes->size()
                                   ? std::to_string(oldBytes->size()) + " bytes each"
                                   : std::to_string(oldBytes->size()) + " and " +
                                         std::to_string(newBytes->size()) + " bytes";
            lines.push_back("(the files differ outside the fields shown: " + what +
                            ", first at byte " + std::to_string(at) + ")");
        }
    }
    return lines;
}

// The files of the four kinds in a folder (directories left out), by name.
std::optional<std::map<std::string, fs::path>> DataFilesIn(const fs::path& folder,
                                                           std::ostream& err) {
    std::map<std::string, fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // Uses the error_code forms so that a folder that cannot be read ends the loop instead of
    // throwing; ec is looked at once, after the loop.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // If the type of an entry cannot be found out, is_directory returns false and the entry
        // stays in; reading it later reports the trouble.
        if (it->is_directory(typeError) || !CliFormatOf(it->path())) continue;
        // The file name is the key by which the two folders are matched, byte for byte, so names
        // differing in case are two files. The map also supplies the sorted order of the output.
        files.emplace(it->path().filename().string(), it->path());
    }
    if (ec) {
        PrintLine(err, folder.string() + ": cannot read the folder: " + ec.message());
        return std::nullopt;
    }
    return files;
}

int DiffFolders(const fs::path& oldDir, const fs::path& newDir, std::ostream& out,
                std::ostream& err) {
    // Both folders are read before either result is tested, so that two unreadable folders give
    // two messages.
    auto oldFiles = DataFilesIn(oldDir, err);
    auto newFiles = DataFilesIn(newDir, err);
    if (!oldFiles || !newFiles) return kExitError;
    std::map<std::string, int> names;  // bit 1: in OLD, bit 2: in NEW
    // Merges both name lists into one sorted map: 1 means OLD only, 2 NEW only, 3 both.
    for (const auto& [name, path] : *oldFiles) names[name] |= 1;
    for (const auto& [name, path] : *newFiles) names[name] |= 2;
    bool differs = false, failed = false;
    for (const auto& [name, where] : names) {
        if (where != 3) {
            PrintLine(out, name + (where == 1 ? ": removed" : ": added"));
            differs = true;
            continue;
        }
        // Both files have the same name and so the same extension, which is why one format serves
        // for the two. The lookup cannot come back null, since DataFilesIn keeps only files with a
        // known format.
        auto lines = DiffFiles(oldFiles->at(name), newFiles->at(name), *CliFormatOf(name), err);
        if (!lines) {
            // One unreadable file does not end the run; the remaining names are still compared and
            // printed.
            failed = true;
            continue;
        }
        for (const auto& line : *lines) PrintLine(out, name + ": " + line);
        differs = differs || !lines->empty();
    }
    // An error outranks differences: the exit code is kExitError even if difference lines were
    // printed.
    if (failed) return kExitError;
    return differs ? kExitFindings : kExitOk;
}

}  // namespace

int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: vudcli diff OLD NEW ('vudcli diff --help' explains the output)\n";
        return kExitError;
    }
    const fs::path oldPath = args[0], newPath = args[1];
    std::error_code oldError, newError;
    const fs::file_status oldStatus = fs::status(oldPath, oldError);
    const fs::file_status newStatus = fs::status(newPath, newError);
    // Stops at the first path with an error, the old one before the new.
    for (const auto& [path, error] : {std::pair{&oldPath, oldError}, {&newPath, newError}}) {
        if (error) {
            PrintLine(err, path->string() + ": cannot open: " + error.message());
            return kExitError;
        }
    }
    // fs::status follows symbolic links, so a link to a folder counts as a folder.
    const bool oldIsFolder = fs::is_directory(oldStatus), newIsFolder = fs::is_directory(newStatus);
    if (oldIsFolder && newIsFolder) return DiffFolders(oldPath, newPath, out, err);
    if (oldIsFolder != newIsFolder) {
        PrintLine(err, (oldIsFolder ? oldPath : newPath).string() + " is a folder and " +
                           (oldIsFolder ? newPath : oldPath).string() +
                           " is not: compare two files or two folders");
        return kExitError;
    }
    const CliFormat* format = CliFormatOf(oldPath);
    // Both extensions are checked before the formats are compared, so an unknown one gets its own
    // message, and `format` is not null from here on.
    for (const fs::path* path : {&oldPath, &newPath}) {
        if (!CliFormatOf(*path)) {
            PrintLine(err,
                      path->string() + ": unknown extension (expected .vud, .jtp, .wbx or .ure)");
            return kExitError;
        }
    }
    // Compares addresses, which relies on CliFormatOf returning the same object for every path of
    // one kind.
    if (CliFormatOf(newPath) != format) {
        PrintLine(err, oldPath.string() + " and " + newPath.string() +
                           " are different kinds of file; compare two files of one kind");
        return kExitError;
    }
    auto lines = DiffFiles(oldPath, newPath, *format, err);
    if (!lines) return kExitError;
    for (const auto& line : *lines) PrintLine(out, line);
    return lines->empty() ? kExitOk : kExitFindings;
}

}  // namespace vud::cli
