// The window on real folders: nothing written that the user did not change, damaged and
// unreadable files told and kept, texts typed shorter ending in zeros, and the lock that tells a
// second editor about the first.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QLockFile>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "GuiTestSupport.h"
#include "IconTestSupport.h"
#include "app/DataFolderLock.h"
#include "app/VudToolDlg.h"
#include "core/Backups.h"
#include "core/GameNames.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteWriter.h"
#include "pages/CommonPro.h"
#include "pages/GradePro.h"
#include "support/TableCounts.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

class FolderSafety : public ::testing::Test {
protected:
    FolderSafety() {
        for (int i = 0; i < 4; ++i) test::WriteUnit(UnitFileTable[i], MakeRecord(i, 100 * i));
        MenuTable menu;
        InitMenuTable(menu);
        menu.buttonCount = 4;
        WriteBytes(kMenuFileName, EncodeMenuFile(menu));
        MuaTable mua;
        InitMuaTable(mua);
        test::SetPageCounts(mua);
        WriteBytes(kMuaFileName, EncodeMuaFile(mua));
        const std::vector<SpriteGroupImages> icons = {SolidIcons(8, 8, {0x7C00, 0x03E0})};
        EXPECT_TRUE(SaveSpriteFile(kSpriteFileName, icons));
    }
    void Start() {
        dlg = std::make_unique<CVudToolDlg>(prompts);
        dlg->OnInitDialog();
        dlg->WaitForIcons();
        dlg->show();
    }
    FolderSnapshot Snapshot(bool age = false) const { return SnapshotOf(dir.path(), age); }
    QComboBox* IdList() const {
        return dlg->commonPage()->Control<QComboBox>(CCommonPro::IDC_CHARACTER_ID);
    }

    test::TempWorkDir dir;
    RecordingPrompts prompts;
    std::unique_ptr<CVudToolDlg> dlg;
};

// Opened, the wheel turned through the units and back, closed: no file is written or backed up.
TEST_F(FolderSafety, AnUntouchedFolderIsNotWritten) {
    const FolderSnapshot before = Snapshot(/*age=*/true);
    Start();
    QWidget* over = dlg->commonPage()->Control<QLineEdit>(CCommonPro::IDC_LOAD);
    for (int i = 0; i < 3; ++i) Wheel(over, -120);
    EXPECT_EQ(IdList()->currentIndex(), 3);
    for (int i = 0; i < 3; ++i) Wheel(over, 120);
    EXPECT_EQ(IdList()->currentIndex(), 0);
    dlg->close();

    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(fs::exists(kBackupFolderName));
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'|').toStdString();
}

// A file the reader worked around is told when it is loaded, with each problem and what saving
// will write, and left as it is when nothing changed.
TEST_F(FolderSafety, ADamagedFileIsToldOnceAndKept) {
    fs::copy_file(TestInput("wbx", "open-close-menu-1200-buttons.wbx"), kMenuFileName,
                  fs::copy_options::overwrite_existing);
    const auto menu = ReadBytes(kMenuFileName);
    Start();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0],
              QStringLiteral("\"%1\" 화일에 문제가 있어요.")
                  .arg(QString::fromStdString((fs::current_path() / kMenuFileName).string())));
    EXPECT_EQ(prompts.details[0],
              QStringLiteral("buttonCount is 1200, above the capacity of 1000; clamped\n"
                             "Saving this file will write 1000 buttons."));
    dlg->close();
    EXPECT_EQ(ReadBytes(kMenuFileName), menu);
}

// A unit file of an unknown version is said to be unreadable, with the reason; closing asks
// before it would be replaced by the unit shown, and no (the default) keeps it.
TEST_F(FolderSafety, AnUnreadableUnitFileIsKeptUnlessTheUserSaysReplace) {
    auto seven = ReadBytes(UnitFileTable[1]);
    seven[32] = 7;
    WriteBytes(UnitFileTable[1], seven);
    Start();

    QTest::keyClick(IdList(), Qt::Key_Down);
    const QString path = QString::fromStdString((fs::current_path() / UnitFileTable[1]).string());
    EXPECT_EQ(prompts.messages,
              QStringList{QStringLiteral("\"%1\" 화일을 읽을 수 없어요.").arg(path)});
    EXPECT_EQ(prompts.details, QStringList{QStringLiteral("unknown version 7")});
    // What the editor shows is not what the file holds.
    EXPECT_EQ(dlg->windowTitle(), WindowTitle(QStringLiteral("H_Footman.vud"), /*unsaved=*/true));

    dlg->close();
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].startsWith(
        QStringLiteral("\"%1\" 화일은 읽을 수 없는 화일이에요.").arg(path)));
    EXPECT_FALSE(dlg->isVisible()) << "keeping the file is not a failed save";
    EXPECT_EQ(ReadBytes(UnitFileTable[1]), seven);
}

// A text typed shorter than the one read ends in zeros; the other texts keep every byte.
// A folder named like a unit file and a link that leads out of the folder, wheeled past: each is
// told once, neither holds the editor, and nothing is written through the link. A change made
// on the folder's unit is kept in memory, and closing lists it as not saved.
TEST_F(FolderSafety, AFolderAndALinkOutAreToldAndDoNotHoldTheEditor) {
    test::TempDir outside;
    fs::remove(UnitFileTable[1]);
    fs::create_directory(UnitFileTable[1]);
    fs::remove(UnitFileTable[2]);
    fs::create_symlink(outside / "created.vud", UnitFileTable[2]);
    Start();
    QWidget* over = dlg->commonPage()->Control<QLineEdit>(CCommonPro::IDC_LOAD);
    for (int i = 0; i < 3; ++i) Wheel(over, -120);
    EXPECT_EQ(IdList()->currentIndex(), 3);
    ASSERT_EQ(prompts.messages.size(), 2) << prompts.messages.join(u'|').toStdString();
    EXPECT_TRUE(
        prompts.messages[0].endsWith(QStringLiteral("H_Footman.vud\" 화일을 읽을 수 없어요.")));
    EXPECT_EQ(prompts.details[0], QStringLiteral("is a folder"));
    EXPECT_TRUE(prompts.messages[1].contains(QStringLiteral("가리키는 링크예요")));
    EXPECT_TRUE(prompts.questions.isEmpty()) << "nothing changed: nothing to ask";

    for (int i = 0; i < 2; ++i) Wheel(over, 120);
    ASSERT_EQ(IdList()->currentIndex(), 1);
    TypeOver(dlg->commonPage()->Control<QLineEdit>(CCommonPro::IDC_LOAD), QStringLiteral("55"));
    Wheel(over, -120);
    EXPECT_EQ(IdList()->currentIndex(), 2) << "the folder's unit can be left";
    EXPECT_EQ(prompts.messages.size(), 3) << "the folder and the link are told once";
    EXPECT_TRUE(prompts.messages[2].endsWith(QStringLiteral("H_Footman.vud\" 저장이 안돼..")));
    prompts.answers = {true};  // close anyway
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_TRUE(fs::is_directory(UnitFileTable[1]));
    EXPECT_TRUE(fs::is_symlink(UnitFileTable[2]));
    EXPECT_EQ(prompts.questions.size(), 1) << prompts.questions.join(u'|').toStdString();
    EXPECT_EQ(prompts.messages.size(), 4);
}

TEST_F(FolderSafety, ATextTypedShorterEndsInZeros) {
    CharacterRecord unit = MakeRecord(0, 0);
    std::memset(unit.grades[0].imageFile, 0, sizeof unit.grades[0].imageFile);
    std::strcpy(unit.grades[0].imageFile, "Sprite/H_Peasant_Long.spr");
    std::memcpy(unit.grades[0].gradeTitle, "Old\0tail", 8);
    test::WriteUnit(UnitFileTable[0], unit);
    Start();
    auto* grade = dlg->PageOf<CGradePro>();
    TypeOver(grade->Control<QLineEdit>(CGradePro::IDC_IMAGE_FILE), QStringLiteral("a.spr"));
    dlg->close();

    const CharacterRecord saved = ReadUnit(UnitFileTable[0]);
    char expected[64] = "a.spr";
    EXPECT_EQ(std::memcmp(saved.grades[0].imageFile, expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(saved.grades[0].gradeTitle, "Old\0tail", 8), 0);
}

// A second editor on a locked folder is told which process holds it and opens read-only unless
// the user says otherwise (open anyway, or quit). Every editor that opened the folder for writing
// holds the lock: it stays until the last of them closes.
TEST_F(FolderSafety, EveryEditorOnTheFolderHoldsTheLock) {
    const QString answers = QStringLiteral("[읽기 전용으로 열기 | 그래도 열기 | 끝내기]");
    RecordingPrompts firstPrompts;
    auto first = std::make_unique<CVudToolDlg>(firstPrompts);
    ASSERT_EQ(first->LockDataFolder(), FolderAccess::Write);
    EXPECT_TRUE(firstPrompts.questions.isEmpty());
    EXPECT_TRUE(fs::exists(kLockFileName));

    auto second = std::make_unique<CVudToolDlg>(prompts);
    EXPECT_EQ(second->LockDataFolder(), FolderAccess::ReadOnly);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].contains(
        QStringLiteral("프로세스 %1").arg(QCoreApplication::applicationPid())))
        << prompts.questions[0].toStdString();
    EXPECT_TRUE(prompts.questions[0].endsWith(answers));
    prompts.choices = {2};
    EXPECT_EQ(second->LockDataFolder(), FolderAccess::Quit);
    prompts.choices = {1};
    EXPECT_EQ(second->LockDataFolder(), FolderAccess::Write);

    // The first closes: the second still holds the folder, and a third is asked.
    first.reset();
    EXPECT_TRUE(fs::exists(kLockFileName));
    prompts.questions.clear();
    DataFolderLock third;
    EXPECT_EQ(third.Take(QDir::currentPath(), prompts, nullptr), FolderAccess::ReadOnly);
    EXPECT_EQ(prompts.questions.size(), 1);
    second.reset();
    EXPECT_FALSE(fs::exists(kLockFileName));
    EXPECT_EQ(third.Take(QDir::currentPath(), prompts, nullptr), FolderAccess::Write);
    EXPECT_EQ(prompts.questions.size(), 1);
}

// A read-only editor writes nothing: a switch keeps the unit's change in memory, Save says why,
// closing asks before the change goes; the title says read-only.
TEST_F(FolderSafety, AReadOnlyEditorWritesNothing) {
    DataFolderLock holder;
    ASSERT_EQ(holder.Take(QDir::currentPath(), prompts, nullptr), FolderAccess::Write);
    const FolderSnapshot before = Snapshot();
    dlg = std::make_unique<CVudToolDlg>(prompts);
    ASSERT_EQ(dlg->LockDataFolder(), FolderAccess::ReadOnly);
    dlg->OnInitDialog();
    dlg->WaitForIcons();
    dlg->show();
    EXPECT_TRUE(dlg->windowTitle().contains(QStringLiteral("[읽기 전용]")))
        << dlg->windowTitle().toStdString();
    auto* load = dlg->commonPage()->Control<QLineEdit>(CCommonPro::IDC_LOAD);
    TypeOver(load, QStringLiteral("66"));
    Wheel(load, -120);
    EXPECT_EQ(IdList()->currentIndex(), 1);
    Wheel(load, 120);
    EXPECT_EQ(load->text(), QStringLiteral("66")) << "the change is kept in memory";
    for (QAction* action : dlg->ContextMenu()->actions()) {
        if (action->text().startsWith(QStringLiteral("Save\t"))) action->trigger();
    }
    EXPECT_EQ(prompts.messages.size(), 1);
    dlg->close();
    EXPECT_TRUE(dlg->isVisible()) << "going back is the default";
    prompts.answers = {true};
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Snapshot(), before);
}

// A lock file whose contents cannot be read (not what an editor writes, a folder, a symbolic
// link) is said to be unreadable, with the same answers and no process number; the file is left
// as it is. (An empty lock file names nobody: the folder is not held.)
TEST_F(FolderSafety, AnUnreadableLockFileIsSaidSo) {
    QLockFile live(QStringLiteral("live.lock"));
    ASSERT_TRUE(live.tryLock(0));
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"garbage",
         [] {
             WriteBytes(kLockFileName, {'x', 0x1b, '[', '2', 'J', 0xff, '\n'});
         }},
        {"process 0",
         [] {
             WriteBytes(kLockFileName, {'0', '\n', 'v', '\n', 'h', '\n'});
         }},
        {"a folder", [] { fs::create_directory(kLockFileName); }},
        {"a link to nowhere", [] { fs::create_symlink("nowhere", kLockFileName); }},
        {"a link to a held lock", [] { fs::create_symlink("live.lock", kLockFileName); }},
    };
    const QString path = QDir::current().filePath(QString::fromUtf8(kLockFileName));
    // What the lock file's name stands for: a link's target, or a file's bytes.
    const auto lockFile = [] {
        const fs::file_status status = fs::symlink_status(kLockFileName);
        if (fs::is_symlink(status)) return "link to " + fs::read_symlink(kLockFileName).string();
        if (fs::is_directory(status)) return std::string("folder");
        const auto bytes = ReadBytes(kLockFileName);
        return "file " + std::string(bytes.begin(), bytes.end());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string before = lockFile();
        RecordingPrompts asked;
        DataFolderLock lock;
        EXPECT_EQ(lock.Take(QDir::currentPath(), asked, nullptr), FolderAccess::ReadOnly);
        asked.choices = {1};
        EXPECT_EQ(lock.Take(QDir::currentPath(), asked, nullptr), FolderAccess::Write);
        EXPECT_FALSE(lock.held());
        ASSERT_EQ(asked.questions.size(), 2);
        EXPECT_EQ(asked.questions[0], asked.questions[1]);
        EXPECT_TRUE(asked.questions[0].startsWith(
            QStringLiteral("이 폴더의 잠금 화일(%1)을 읽을 수 없어요.").arg(path)))
            << asked.questions[0].toStdString();
        EXPECT_FALSE(asked.questions[0].contains(QStringLiteral("프로세스")))
            << asked.questions[0].toStdString();
        EXPECT_TRUE(asked.questions[0].endsWith(
            QStringLiteral("[읽기 전용으로 열기 | 그래도 열기 | 끝내기]")));
        EXPECT_EQ(lockFile(), before);
        fs::remove(kLockFileName);
    }
}

}  // namespace
}  // namespace vud::test
