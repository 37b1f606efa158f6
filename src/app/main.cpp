// vudtool: the unit definition editor. Works on the data files of its working directory.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include "Version.h"
#include "app/DataFolder.h"
#include "app/DialogPrompts.h"
#include "app/QuitSignals.h"
#include "app/Resources.h"
#include "app/VudTool.h"
#include "app/VudToolDlg.h"

namespace {

constexpr char kUsage[] =
    "Usage: vudtool [OPTION]... [DIR]\n"
    "Edit the game's unit definition files (*.vud), QovButton.wbx and QovMUA.jtp in DIR\n"
    "(default: the current directory). Everything is saved when the window is closed.\n"
    "\n"
    "  --choose-folder    ask for the data folder first, offering the one used last;\n"
    "                     cancelling ends the program without saving anything\n"
    "  --screenshot FILE  start on the data without a window, write a PNG picture of the\n"
    "                     main window to FILE and end without saving anything\n"
    "  --page N           with --screenshot: show the page of the Nth tab, counted from 0\n"
    "                     (0 = Common)\n"
    "  --before-icons     with --screenshot: take the picture as the window first shows,\n"
    "                     without waiting for the icon file to be read, and end at once\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

// A variable that is set but empty counts as not set. QT_QPA_PLATFORM counts as a display too,
// which is how a screenshot run with "offscreen" gets past this check on a machine without a
// screen.
bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Gives back the exit status 2, so that main can print the reason and leave in one statement:
// return Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "vudtool: %s\n", message.c_str());
    return 2;
}

}  // namespace

// The steps depend on their order: the arguments, then the environment and the working directory,
// then the signal handlers, and only then QApplication and the editor. An error found before
// QApplication exists is a line on stderr and status 2.
int main(int argc, char** argv) {
    std::string dir;
    std::string screenshot;
    bool chooseFolder = false;
    int page = 0;
    bool beforeIcons = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Arguments are acted on from left to right, so --help and --version answer only when
        // nothing before them was refused: "vudtool --bad --help" fails on --bad.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("vudtool %s\n", vud::kVersion);
            return 0;
        }
        if (arg == "--choose-folder") {
            chooseFolder = true;
            continue;
        }
        if (arg == "--before-icons") {
            beforeIcons = true;
            continue;
        }
        if (arg == "--screenshot" || arg == "--page") {
            if (i + 1 >= argc) return Fail(std::string(arg) + " needs a value");
            // The next argument is taken as the value whatever it looks like, and ++i keeps the
            // loop from reading it again as an option or a folder.
            const std::string value = argv[++i];
            if (arg == "--screenshot") {
                screenshot = value;
            } else {
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                const int last = vud::CVudToolDlg::PageCount() - 1;
                // strtol stops at the first character that is no digit, so "3x" leaves end on the
                // x and is refused. An empty value needs its own test, since end then stands on
                // the terminator. With eight pages last is 7: 7 passes, 8 does not, and a number
                // too big for long comes back as LONG_MAX and fails the same way.
                if (value.empty() || *end != '\0' || n < 0 || n > last) {
                    return Fail("--page takes a number from 0 to " + std::to_string(last));
                }
                page = static_cast<int>(n);
            }
            continue;
        }
        // A lone "-" is no option here; it falls through and is taken as the folder name.
        if (arg.size() > 1 && arg.front() == '-') {
            return Fail("unknown option " + std::string(arg) + " (try --help)");
        }
        if (!dir.empty()) return Fail("only one folder can be given (try --help)");
        dir = arg;
    }

    // Tested after the loop, so the order in which the options were given makes no difference.
    if (chooseFolder && (!dir.empty() || !screenshot.empty())) {
        return Fail("--choose-folder takes no folder and no --screenshot (try --help)");
    }

    // The picture is drawn without a screen.
    if (!screenshot.empty() && !std::getenv("QT_QPA_PLATFORM")) {
        // Has to come before HasDisplay, which accepts the variable, and before QApplication,
        // which picks its platform from it. A platform the user has set is kept.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // The screenshot goes where it was asked for, relative to where the program was started.
    std::error_code ec;
    if (!screenshot.empty()) screenshot = std::filesystem::absolute(screenshot, ec).string();
    if (!dir.empty()) {
        std::filesystem::current_path(dir, ec);
        if (ec) return Fail("cannot work in " + dir + ": " + ec.message());
    }
    // Checked here because QApplication aborts the process when it finds no display to connect to,
    // while this ends with a readable message.
    if (!HasDisplay()) {
        return Fail(
            "no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
            "start it on a desktop or under xvfb-run");
    }

    // Before anything else, so that a signal during start-up is not lost: the window closes the
    // normal way (saving everything) once it runs.
    if (screenshot.empty() && !vud::InstallQuitSignalHandlers()) {
        std::fprintf(stderr, "vudtool: cannot catch termination signals: %s\n",
                     std::strerror(errno));
    }

    QApplication app(argc, argv);
    vud::InitResources();
    // A QSettings made without arguments finds its store by these two names, so they are set
    // before the one used for choosing the folder below.
    QApplication::setOrganizationName(QStringLiteral("VudTool"));
    QApplication::setApplicationName(QStringLiteral("VudTool"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vudtool.png")));
    vud::CVudToolApp vudTool;
    if (!screenshot.empty()) {
        if (!vudTool.RenderScreenshot(QString::fromLocal8Bit(screenshot.c_str()), page,
                                      !beforeIcons)) {
            return Fail("cannot write " + screenshot);
        }
        return 0;
    }
    if (chooseFolder) {
        QSettings settings;
        vud::DialogPrompts prompts;
        const std::optional<QString> folder = vud::ChooseDataFolder(
            settings, QDir::homePath(),
            [&prompts](const QString& offered) { return prompts.ChooseFolder(nullptr, offered); });
        // Cancelling is no error: the program ends with 0 before the editor has started on any
        // folder.
        if (!folder) return 0;
        std::filesystem::current_path(QFile::encodeName(*folder).toStdString(), ec);
        if (ec) return Fail("cannot work in " + folder->toStdString() + ": " + ec.message());
    }
    // By now the working directory is the data folder, whether it was given as DIR, chosen in the
    // dialog or simply where the program was started.
    vudTool.InitInstance();
    return 0;
}
