// The application around the main window: the real message boxes, choosing the data folder, and
// the end of the program by a signal.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <thread>

#include "GuiTestSupport.h"
#include "app/DataFolder.h"
#include "app/DataFolderLock.h"
#include "app/DialogPrompts.h"
#include "core/GameNames.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

// Runs check on the next modal box once it is open; check answers it.
void WhenABoxOpens(std::function<void(QMessageBox*)> check) {
    QTimer::singleShot(0, [check] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        check(box);
    });
}

TEST(DialogPrompts, AMessageShowsItsReasonBelowTheText) {
    DialogPrompts prompts;
    QString text, detail;
    WhenABoxOpens([&](QMessageBox* box) {
        text = box->text();
        detail = box->informativeText();
        QTest::keyClick(box, Qt::Key_Return);
    });
    prompts.Message(nullptr, QStringLiteral("\"a.vud\" 저장이 안돼.."),
                    QStringLiteral("Read-only file system"));
    EXPECT_EQ(text, QStringLiteral("\"a.vud\" 저장이 안돼.."));
    EXPECT_EQ(detail, QStringLiteral("Read-only file system"));
}

TEST(DialogPrompts, AQuestionDefaultsToItsSecondAnswer) {
    DialogPrompts prompts;
    const QString close = QStringLiteral("Close"), back = QStringLiteral("Back");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        WhenABoxOpens([&](QMessageBox* box) { QTest::keyClick(box, key); });
        EXPECT_FALSE(prompts.Confirm(nullptr, QStringLiteral("?"), close, back)) << key;
    }
    WhenABoxOpens([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == close) QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    EXPECT_TRUE(prompts.Confirm(nullptr, QStringLiteral("?"), close, back));
}

// The folder asked for at start-up: the one used last is offered and the choice remembered;
// cancelling gives nothing and forgets nothing.
TEST(ChooseDataFolder, OffersTheLastFolderAndRemembersTheChoice) {
    test::TempDir dir;
    fs::create_directory(dir / "data");
    fs::create_directory(dir / "other");
    const QString data = QString::fromStdString((dir / "data").string());
    const QString other = QString::fromStdString((dir / "other").string());
    const QString home = QString::fromStdString(dir.path().string());
    QSettings settings(QString::fromStdString((dir / "settings.ini").string()),
                       QSettings::IniFormat);
    QStringList offered;
    auto answer = [&](std::optional<QString> chosen) {
        return [&offered, chosen](const QString& start) {
            offered << start;
            return chosen;
        };
    };

    EXPECT_EQ(ChooseDataFolder(settings, home, answer(data)), data);
    EXPECT_EQ(ChooseDataFolder(settings, home, answer(std::nullopt)), std::nullopt);
    EXPECT_EQ(ChooseDataFolder(settings, home, answer(other)), other);
    fs::remove(dir / "other");
    EXPECT_EQ(ChooseDataFolder(settings, home, answer(std::nullopt)), std::nullopt);
    EXPECT_EQ(offered, (QStringList{home, data, data, home}));
}

// A unit folder with unit 0's file; the icon file is missing, so start-up shows a message box.
class EndBySignal : public ::testing::TestWithParam<int> {};

bool HandlesSignal(qint64 pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1u;
        }
    }
    return false;
}

// The editor started on a folder in a process of its own, without a screen.
void StartEditor(QProcess& vudtool, const fs::path& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vudtool.setProcessEnvironment(env);
    vudtool.start(QStringLiteral(VUDTOOL_PATH), {QString::fromStdString(folder.string())});
}

// Nothing was changed, so nothing is written (the saving of changes at the end of a session is
// tested on the window itself).
TEST_P(EndBySignal, EndsNormallyWithoutWritingAnUnchangedFolder) {
    test::TempDir dir;
    test::WriteUnit(dir / UnitFileTable[0], test::MakeRecord(0, 1111));
    const auto unit = test::ReadBytes(dir / UnitFileTable[0]);
    QProcess vudtool;
    StartEditor(vudtool, dir.path());
    ASSERT_TRUE(vudtool.waitForStarted());
    for (int i = 0; i < 500 && !HandlesSignal(vudtool.processId(), GetParam()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(HandlesSignal(vudtool.processId(), GetParam()));
    ::kill(static_cast<pid_t>(vudtool.processId()), GetParam());
    ASSERT_TRUE(vudtool.waitForFinished(10000));
    EXPECT_EQ(vudtool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vudtool.exitCode(), 0);
    EXPECT_FALSE(fs::exists(dir / "QovButton.wbx"));
    EXPECT_FALSE(fs::exists(dir / "QovMUA.jtp"));
    EXPECT_EQ(test::ReadBytes(dir / UnitFileTable[0]), unit);
    EXPECT_FALSE(fs::exists(dir / kLockFileName)) << "the lock goes with the editor";
}

// The lock of an editor that was killed is taken over without a question.
TEST(DataFolderLockTest, TheLockOfAKilledEditorIsTakenOver) {
    test::TempDir dir;
    QProcess vudtool;
    StartEditor(vudtool, dir.path());
    ASSERT_TRUE(vudtool.waitForStarted());
    // Until the lock names its process: a lock file killed before that says nothing to go by.
    const auto named = [&dir] {
        std::error_code ec;
        const auto size = fs::file_size(dir / kLockFileName, ec);
        return !ec && size > 0;
    };
    for (int i = 0; i < 500 && !named(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const QString folder = QString::fromStdString(dir.path().string());
    test::RecordingPrompts prompts;
    DataFolderLock lock;
    EXPECT_EQ(lock.Take(folder, prompts, nullptr), FolderAccess::ReadOnly)
        << "held by the running editor";
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_FALSE(lock.held());
    vudtool.kill();
    ASSERT_TRUE(vudtool.waitForFinished(10000));
    ASSERT_TRUE(fs::exists(dir / kLockFileName)) << "a killed editor leaves its lock behind";

    EXPECT_EQ(lock.Take(folder, prompts, nullptr), FolderAccess::Write);
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(lock.held());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndBySignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM  ? "SIGTERM"
                                                : param.param == SIGHUP ? "SIGHUP"
                                                                        : "SIGINT");
                         });

}  // namespace
}  // namespace vud::test
