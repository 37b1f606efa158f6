#include "cli/Cli.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/JsonFormats.h"
#include "cli/LoadedFile.h"
#include "core/ReadChecks.h"
#include "data/FileIo.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteFile.h"
#include "data/UnitFile.h"

namespace vud::cli {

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

namespace {

constexpr char kUsage[] =
    "usage: vudcli COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  dump [--frames] FILE        print FILE (.vud, .jtp, .wbx, .ure) as JSON\n"
    "  build JSON OUT              write OUT (.vud, .jtp, .wbx) from JSON in the newest layout\n"
    "  check FILE...               report what a reader had to work around in each file\n"
    "  icons [--over-black] FILE.ure OUTDIR\n"
    "                              write one PNG per icon (0000.png, 0001.png, ...)\n"
    "  demo [--force] DIR          write a complete sample working directory into DIR\n"
    "  diff OLD NEW                print what differs between two files or two folders\n"
    "  lint [DIR]                  report what the editor cannot show or what points nowhere\n"
    "\n"
    "The format is chosen by the file's extension. 'vudcli COMMAND --help' describes a command.\n"
    "Exit status: 0 success, 1 check, diff or lint found something or icons left icons out,\n"
    "2 error.\n";

const char* CommandUsage(const std::string& command) {
    if (command == "dump")
        return "usage: vudcli dump [--frames] FILE\n"
               "Reads FILE as the editor loads it and prints it as JSON on stdout. --frames adds\n"
               "each icon's packed pixel and opacity streams (.ure only). Warnings go to stderr.\n";
    if (command == "build")
        return "usage: vudcli build JSON OUT\n"
               "Writes OUT (.vud version 6, .jtp version 6, .wbx version 2) from the JSON that\n"
               "'vudcli dump' prints. Exits 2 naming the field when the JSON does not fit.\n";
    if (command == "check")
        return "usage: vudcli check FILE...\n"
               "Prints one line for everything a reader had to work around: a file ending early,\n"
               "bytes after the end of the data, counts outside their capacity or above the\n"
               "pages' lists, unknown versions, offsets or runs outside the data, and a unit\n"
               "file whose characterId is not the unit the unit file table names it for.\n"
               "Exits 0 when nothing was found, 1 otherwise.\n";
    if (command == "icons")
        return "usage: vudcli icons [--over-black] FILE.ure OUTDIR\n"
               "Writes one PNG per icon, named by icon index with four digits. RGBA with the\n"
               "icon's opacity by default; --over-black gives RGB as the picker shows it.\n"
               "Icons the loader did not keep (damaged or too large) and icons of no pixels get\n"
               "no PNG and a line on stderr. Exits 0 when every icon was written, 1 when some\n"
               "were left out, 2 on an error.\n";
    if (command == "demo")
        return "usage: vudcli demo [--force] DIR\n"
               "Creates DIR if needed and writes every unit file, QovButton.wbx, QovMUA.jtp and\n"
               "MenuIcon.ure with drawn icons. A folder that already holds a unit, menu, magic or\n"
               "icon file (.vud, .wbx, .jtp, .ure) is refused unless --force is given, which\n"
               "overwrites the demo's files in it.\n";
    if (command == "diff") return kDiffUsage;
    if (command == "lint") return kLintUsage;
    return nullptr;
}

}  // namespace

Format FormatOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".vud") return Format::Unit;
    if (ext == ".jtp") return Format::Mua;
    if (ext == ".wbx") return Format::Menu;
    if (ext == ".ure") return Format::Sprite;
    return Format::Unknown;
}

Loaded Load(const std::filesystem::path& path, Format format, bool frames) {
    Loaded l;
    if (format == Format::Unit) {
        l.unit = std::make_unique<CharacterRecord>();
        InitCharacterRecord(*l.unit);
        UnitFileRead file = ReadUnitFile(path, *l.unit);
        l.version = file.version;
        l.report = std::move(file.report);
        l.unknownVersion = l.report.opened && !file.read;
        // A file named by the unit file table belongs to that row's unit.
        if (file.read) CheckUnitRow(*l.unit, UnitRowOfFileName(path.filename().string()), l.report);
        if (file.read) l.json = UnitToJson(*l.unit, l.version);
        return l;
    }
    std::string error;
    auto data = format == Format::Sprite ? std::optional<std::vector<std::uint8_t>>{}
                                         : ReadWholeFile(path, &error);
    if (format != Format::Sprite && !data) {
        l.report.openError = error;
        return l;
    }
    switch (format) {
        case Format::Mua:
            l.version = ReadFileVersion(*data);
            l.mua = std::make_unique<MuaTable>();
            InitMuaTable(*l.mua);
            l.report = DecodeMuaFileOfItsVersion(*data, *l.mua);
            CheckMuaListLengths(*l.mua, l.report);
            l.json = MuaToJson(*l.mua, l.version);
            break;
        case Format::Menu:
            l.version = ReadFileVersion(*data);
            l.menu = std::make_unique<MenuTable>();
            InitMenuTable(*l.menu);
            l.report = DecodeMenuFile(*data, *l.menu);
            l.json = MenuToJson(*l.menu, l.version);
            break;
        case Format::Sprite: {
            Json sprite = DumpSpriteFile(path, frames, l.report);
            if (l.report.opened) l.json = std::move(sprite);
            break;
        }
        case Format::Unit:
        case Format::Unknown:
            break;
    }
    return l;
}

namespace {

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
        err << CommandUsage("dump");
        return kExitError;
    }
    const std::filesystem::path path = files[0];
    Format format = FormatOf(path);
    if (format == Format::Unknown) {
        err << path.string() << ": unknown extension (expected .vud, .jtp, .wbx or .ure)\n";
        return kExitError;
    }
    if (frames && format != Format::Sprite) {
        err << "--frames is only for .ure files\n";
        return kExitError;
    }
    Loaded l = Load(path, format, frames);
    if (!l.report.opened) {
        err << path.string() << ": cannot open: " << l.report.openError << "\n";
        return kExitError;
    }
    for (const auto& issue : l.report.issues) err << path.string() << ": " << issue.message << "\n";
    if (l.unknownVersion) return kExitError;
    out << l.json.dump(1) << "\n";
    return kExitOk;
}

// A message as one line: control characters (a key or a file name may hold a line break) are
// written as escapes.
std::string OneLine(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string line;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            line += c;
        } else {
            line += "\\x";
            line += hex[u >> 4];
            line += hex[u & 15];
        }
    }
    return line;
}

// JSON input larger than this is refused before parsing: a complete menu file's JSON is about 2 MB.
constexpr std::size_t kMaxJsonBytes = 16u << 20;

int Build(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() != 2) {
        err << CommandUsage("build");
        return kExitError;
    }
    const std::filesystem::path in = args[0], outPath = args[1];
    Format format = FormatOf(outPath);
    if (format == Format::Unknown || format == Format::Sprite) {
        err << OneLine(outPath.string() + ": can build .vud, .jtp and .wbx files only") << "\n";
        return kExitError;
    }
    std::string readError;
    const auto text = ReadWholeFile(in, &readError, kMaxJsonBytes);
    if (!text) {
        err << OneLine(in.string() + ": cannot read: " + readError) << "\n";
        return kExitError;
    }
    std::vector<std::uint8_t> bytes;
    try {
        const std::string_view json(reinterpret_cast<const char*>(text->data()), text->size());
        bytes = BuildFileFromJson(json, format == Format::Unit  ? JsonFileFormat::Unit
                                        : format == Format::Mua ? JsonFileFormat::Mua
                                                                : JsonFileFormat::Menu);
    } catch (const SchemaError& e) {
        err << OneLine(in.string() + ": " + e.what()) << "\n";
        return kExitError;
    }
    const SaveResult saved = CommitFile(outPath, bytes);
    if (!saved) {
        err << OneLine(outPath.string() + ": cannot save: " + saved.error) << "\n";
        return kExitError;
    }
    return kExitOk;
}

int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    if (files.empty()) {
        err << CommandUsage("check");
        return kExitError;
    }
    bool found = false;
    for (const auto& f : files) {
        Format format = FormatOf(f);
        if (format == Format::Unknown) {
            out << f << ": unknown extension (expected .vud, .jtp, .wbx or .ure)\n";
            found = true;
            continue;
        }
        Loaded l = Load(f, format, false);
        if (!l.report.opened) {
            out << f << ": cannot open: " << l.report.openError << "\n";
            found = true;
            continue;
        }
        for (const auto& issue : l.report.issues) {
            out << f << ": " << issue.message << "\n";
            found = true;
        }
    }
    return found ? kExitFindings : kExitOk;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kExitError;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const char* usage = CommandUsage(command);
    if (!usage) {
        err << "vudcli: unknown command '" << command << "'\n" << kUsage;
        return kExitError;
    }
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        out << usage;
        return kExitOk;
    }
    if (command == "dump") return Dump(rest, out, err);
    if (command == "build") return Build(rest, err);
    if (command == "check") return Check(rest, out, err);
    if (command == "icons") return RunIconsCommand(rest, out, err);
    if (command == "diff") return RunDiffCommand(rest, out, err);
    if (command == "lint") return RunLintCommand(rest, out, err);
    return RunDemoCommand(rest, out, err);
}

int RunCli(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunCli(args, std::cout, std::cerr);
}

}  // namespace vud::cli
