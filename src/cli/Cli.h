#pragma once
// vudcli: dump, build, check, icons, demo, diff, merge, lint, export and import over the data
// library.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/ReadReport.h"

namespace vud::cli {

int RunCli(int argc, char** argv);
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitError = 2;

// A command's arguments split into --help, its one flag, and the other words in order.
struct CommandArgs {
    bool help = false;
    bool flag = false;
    std::vector<std::string> words;
};
CommandArgs SplitCommandArgs(const std::vector<std::string>& args, const std::string& flag);

// Writes one line of a message or a finding, then a line end. The line passes through ShownText,
// so that control bytes of a file name, a file's text or a table's cell that it quotes reach the
// terminal as escapes (\x1b, \r); a line that holds none is written as it is.
void PrintLine(std::ostream& to, std::string_view line);

// Whether a command may write into a folder: not while an editor holds it (its lock names it, or
// its lock file cannot be read), unless forced. Says why on err when not.
bool MayWriteInto(const std::filesystem::path& folder, bool force, std::ostream& err);

// Icon file parts (IconCommands.cpp).
// The icon file as JSON ("format": "ure", groups, frames; the packed streams with frames=true).
nlohmann::ordered_json DumpSpriteFile(const std::filesystem::path& path, bool frames,
                                      ReadReport& report);
// `vudcli icons [--over-black] FILE.ure OUTDIR`; args are the words after "icons".
int RunIconsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `vudcli demo DIR`; args are the words after "demo".
int RunDemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `vudcli diff OLD NEW` (DiffCommand.cpp) and `vudcli lint [DIR]` (LintCommand.cpp), with their
// --help texts; args are the words after the command.
extern const char kDiffUsage[];
extern const char kLintUsage[];
int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `vudcli merge [--name PATH] BASE OURS THEIRS [-o OUT]` (MergeCommand.cpp), with its --help.
extern const char kMergeUsage[];
int RunMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `vudcli export TABLE [DIR]` and `vudcli import FILE.tsv [DIR]` (TableCommands.cpp).
extern const char kExportUsage[];
extern const char kImportUsage[];
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines `vudcli diff` prints for two JSON forms of one file ("grades[0].hitPoint: 370 ->
// 407"), in the dump's key order.
std::vector<std::string> JsonDifferences(const nlohmann::ordered_json& a,
                                         const nlohmann::ordered_json& b);

}  // namespace vud::cli
