/*
 * Runs the vudcli commands: RunCli looks the first argument up in the table that Commands returns
 * and calls the function found there with the remaining arguments and the two output streams. The
 * same table supplies the general usage text and each command's help, so a new command needs one
 * entry in it. Dump, Build and Check are written here and leave the file formats to the CliFormat
 * chosen by the extension. Their result is an exit status, which RunCli passes on unchanged.
 */
#include "cli/Cli.h"

#include <algorithm>
#include <iostream>
#include <span>

#include "Version.h"
#include "cli/CliFormats.h"
#include "cli/JsonFormats.h"
#include "core/FolderLock.h"
#include "data/FileIo.h"
#include "data/ShownText.h"

namespace vud::cli {

// Sorts the arguments without regard to their order. Whatever is neither --help nor the given flag
// lands in words, a mistyped option included: "build --forse a.json b.vud" gives three words, and
// Build, which wants two, answers with its help.
CommandArgs SplitCommandArgs(const std::vector<std::string>& args, const std::string& flag) {
    CommandArgs split;
    for (const auto& a : args) {
        if (a == "--help")
            split.help = true;
        else if (a == flag)
            split.flag = true;
        else
            split.words.push_back(a);
    }
    return split;
}

// Tells whether a command may write into the folder, and prints the reason when it may not. With
// force the lock is not even read.
bool MayWriteInto(const std::filesystem::path& folder, bool force, std::ostream& err) {
    if (force) return true;
    const FolderLockState state = ReadFolderLock(folder);
    // A lock that cannot be read counts as held, since nothing shows that the folder is free.
    if (!state.unreadable.empty()) {
        PrintLine(err, "vudcli: " + folder.string() + " has a lock file that cannot be read (" +
                           state.unreadable + "); close VudTool first or add --force");
        return false;
    }
    if (!state.holders.empty()) {
        PrintLine(err, "vudcli: " + folder.string() + " is open in VudTool (" +
                           HoldersText(state.holders) + "); close it first or add --force");
        return false;
    }
    return true;
}

// The line is passed without its newline, which is added after ShownText has handled the text.
// Messages that carry file names or reader reports go through here; the JSON and the help texts
// are written to the stream directly.
void PrintLine(std::ostream& to, std::string_view line) {
    to << ShownText(line) << '\n';
}

namespace {

using CommandFunction = int (*)(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err);

// One vudcli command: its name, its line in the usage, its --help text and what runs it.
struct Command {
    const char* name;
    // Usage puts two spaces before this text. The descriptions start after 28 characters, at
    // column 30 once indented, so an entry that continues on a second line has to bring all 30
    // spaces itself.
    const char* usageLine;
    const char* help;
    CommandFunction run;
};

// Declared ahead of its definition because the two need each other: the table names Dump, Build
// and Check, and these reach the table through HelpOf.
std::span<const Command> Commands();

// Returns null for a name that is not in the table. The callers stream the result unchecked, so
// the names they pass must stay the same as in their table entries.
const char* HelpOf(const std::string& name) {
    for (const Command& c : Commands())
        if (name == c.name) return c.help;
    return nullptr;
}

const char kUnknownExtension[] = ": unknown extension (expected .vud, .jtp, .wbx or .ure)";

// Prints one file as JSON. Every argument but --frames is taken as a file name, so "dump --frame
// x.ure" counts as two files and gets the help text.
int Dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool frames = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--frames")
            frames = true;
        else
            files.push_back(a);
    }
    if (files.size() != 1) {
        err << HelpOf("dump");
        return kExitError;
    }
    const std::filesystem::path path = files[0];
    const CliFormat* format = CliFormatOf(path);
    if (!format) {
        PrintLine(err, path.string() + kUnknownExtension);
        return kExitError;
    }
    // Compares addresses, not contents: the format of a .ure file has to be the very object that
    // IconFormat returns.
    if (frames && &format->format != &IconFormat()) {
        err << "--frames is only for .ure files\n";
        return kExitError;
    }
    Loaded l = format->load(path, frames);
    if (!l.report.opened) {
        PrintLine(err, path.string() + ": cannot open: " + l.report.openError);
        return kExitError;
    }
    // Issues go to stderr so that stdout holds nothing but the JSON. They do not change the exit
    // status, unlike in Check.
    for (const auto& issue : l.report.issues) PrintLine(err, path.string() + ": " + issue.message);
    // Comes after the issues are printed, so they are still seen although no JSON follows.
    if (l.unknownVersion) return kExitError;
    out << l.json.dump(1) << "\n";
    return kExitOk;
}

// JSON input larger than this is refused before parsing: a complete menu file's JSON is about 2 MB.
constexpr std::size_t kMaxJsonBytes = 16u << 20;

// Writes one data file from JSON. The lock, the output format, the input and its conversion are
// all dealt with before CommitFile, so a failure in any of them leaves OUT as it was.
int Build(const std::vector<std::string>& allArgs, std::ostream&, std::ostream& err) {
    const CommandArgs split = SplitCommandArgs(allArgs, "--force");
    const std::vector<std::string>& args = split.words;
    if (args.size() != 2) {
        err << HelpOf("build");
        return kExitError;
    }
    const std::filesystem::path in = args[0], outPath = args[1];
    // A bare file name has an empty parent path: for "unit.vud" the lock is looked up in ".", for
    // "data/unit.vud" in "data".
    const std::filesystem::path outFolder =
        outPath.parent_path().empty() ? std::filesystem::path(".") : outPath.parent_path();
    if (!MayWriteInto(outFolder, split.flag, err)) return kExitError;
    const CliFormat* format = CliFormatOf(outPath);
    // Having a format is not enough: .ure files can be dumped but not built. The null test must
    // stay first, as the second one reads through the pointer.
    if (!format || !BuildsFromJson(format->format)) {
        PrintLine(err, outPath.string() + ": can build .vud, .jtp and .wbx files only");
        return kExitError;
    }
    std::string readError;
    const auto text = ReadWholeFile(in, &readError, kMaxJsonBytes);
    if (!text) {
        PrintLine(err, in.string() + ": cannot read: " + readError);
        return kExitError;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // The view only points into text's bytes, so text has to outlive the conversion.
        const std::string_view json(reinterpret_cast<const char*>(text->data()), text->size());
        bytes = BuildFileFromJson(json, format->format);
    } catch (const SchemaError& e) {
        PrintLine(err, in.string() + ": " + e.what());
        return kExitError;
    }
    const SaveResult saved = CommitFile(outPath, bytes);
    if (!saved) {
        PrintLine(err, outPath.string() + ": cannot save: " + saved.error);
        return kExitError;
    }
    return kExitOk;
}

// Findings are this command's result and therefore go to out. A file that is unknown or cannot be
// opened is a finding as well and does not stop the run: with three files of which the second is
// missing, the third is still checked and the status is kExitFindings.
int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    if (files.empty()) {
        err << HelpOf("check");
        return kExitError;
    }
    bool found = false;
    for (const auto& f : files) {
        const CliFormat* format = CliFormatOf(f);
        if (!format) {
            PrintLine(out, f + kUnknownExtension);
            found = true;
            continue;
        }
        Loaded l = format->load(f, false);
        if (!l.report.opened) {
            PrintLine(out, f + ": cannot open: " + l.report.openError);
            found = true;
            continue;
        }
        for (const auto& issue : l.report.issues) {
            PrintLine(out, f + ": " + issue.message);
            found = true;
        }
    }
    return found ? kExitFindings : kExitOk;
}

// The order of the entries is the order in which Usage lists them. The array is static because the
// returned span only refers to it.
std::span<const Command> Commands() {
    static const Command commands[] = {
        {"dump", "dump [--frames] FILE        print FILE (.vud, .jtp, .wbx, .ure) as JSON",
         "usage: vudcli dump [--frames] FILE\n"
         "Reads FILE as the editor loads it and prints it as JSON on stdout. --frames adds\n"
         "each icon's packed pixel and opacity streams (.ure only). Warnings go to stderr.\n",
         Dump},
        {"build",
         "build [--force] JSON OUT    write OUT (.vud, .jtp, .wbx) from JSON in the newest layout",
         "usage: vudcli build [--force] JSON OUT\n"
         "Writes OUT (.vud version 6, .jtp version 6, .wbx version 2) from the JSON that\n"
         "'vudcli dump' prints. Exits 2 naming the field when the JSON does not fit.\n"
         "A folder an editor has open (its .vudtool.lock) is not written into; --force writes\n"
         "anyway (the editor then asks, or merges, when it saves the file).\n",
         Build},
        {"check",
         "check FILE...               report what a reader had to work around in each file",
         "usage: vudcli check FILE...\n"
         "Prints one line for everything a reader had to work around: a file ending early,\n"
         "bytes after the end of the data, counts outside their capacity or above the\n"
         "pages' lists, unknown versions, offsets or runs outside the data, and a unit\n"
         "file whose characterId is not the unit the unit file table names it for.\n"
         "Exits 0 when nothing was found, 1 otherwise.\n",
         Check},
        {"icons",
         "icons [--over-black] FILE.ure OUTDIR\n"
         "                              write one PNG per icon (0000.png, 0001.png, ...)",
         "usage: vudcli icons [--over-black] FILE.ure OUTDIR\n"
         "Writes one PNG per icon, named by icon index with four digits. RGBA with the\n"
         "icon's opacity by default; --over-black gives RGB as the picker shows it.\n"
         "Icons the loader did not keep (damaged or too large) and icons of no pixels get\n"
         "no PNG and a line on stderr. Exits 0 when every icon was written, 1 when some\n"
         "were left out, 2 on an error.\n",
         RunIconsCommand},
        {"demo", "demo [--force] DIR          write a complete sample working directory into DIR",
         "usage: vudcli demo [--force] DIR\n"
         "Creates DIR if needed and writes every unit file, QovButton.wbx, QovMUA.jtp and\n"
         "MenuIcon.ure with drawn icons. A folder that already holds a unit, menu, magic or\n"
         "icon file (.vud, .wbx, .jtp, .ure), or that an editor has open, is refused unless\n"
         "--force is given, which overwrites the demo's files in it.\n",
         RunDemoCommand},
        {"diff", "diff OLD NEW                print what differs between two files or two folders",
         kDiffUsage, RunDiffCommand},
        {"merge",
         "merge [--name PATH] BASE OURS THEIRS [-o OUT]\n"
         "                              merge two sides' changes of a file field by field",
         kMergeUsage, RunMergeCommand},
        {"lint",
         "lint [DIR]                  report what the editor cannot show or what points nowhere",
         kLintUsage, RunLintCommand},
        {"export", "export TABLE [DIR]          write a table as tab-separated text", kExportUsage,
         RunExportCommand},
        {"import",
         "import [--dry-run] [--table TABLE] FILE.tsv [DIR]\n"
         "                              change the files as a tab-separated table says",
         kImportUsage, RunImportCommand},
    };
    return commands;
}

// Builds its command list from the table on each call; only the text around the list is fixed.
std::string Usage() {
    std::string usage =
        "usage: vudcli COMMAND [ARGS]\n"
        "       vudcli --help | --version\n"
        "\n"
        "Commands:\n";
    for (const Command& c : Commands()) usage += std::string("  ") + c.usageLine + "\n";
    usage +=
        "\n"
        "The format is chosen by the file's extension. 'vudcli COMMAND --help' describes a "
        "command.\n"
        "Exit status: 0 success, 1 check, diff or lint found something, merge left conflicts,\n"
        "icons left icons out or import --dry-run would change something, 2 error.\n";
    return usage;
}

}  // namespace

// Takes the arguments without the program's name. The streams are parameters, so a caller can
// collect the output instead of printing it.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << Usage();
        return kExitError;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        out << Usage();
        return kExitOk;
    }
    if (name == "--version") {
        out << "vudcli " << kVersion << "\n";
        return kExitOk;
    }
    const auto commands = Commands();
    // Only the full name matches: "dum" is an unknown command, not a short form of dump.
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return name == c.name; });
    if (command == commands.end()) {
        PrintLine(err, "vudcli: unknown command '" + name + "'");
        err << Usage();
        return kExitError;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help anywhere after the command's name wins over everything else, so "build --force a.json
    // b.vud --help" prints the help and writes nothing. A command started from here therefore does
    // not see --help among its arguments.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        out << command->help;
        return kExitOk;
    }
    return command->run(rest, out, err);
}

int RunCli(int argc, char** argv) {
    // Leaves out argv[0], so argc must be at least 1; with argc 3 the vector holds argv[1] and
    // argv[2].
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunCli(args, std::cout, std::cerr);
}

}  // namespace vud::cli
