/*
 * Decides how a folder is opened by reading its lock before joining it. A free folder is joined
 * without a question. Otherwise the user's answer picks the access, and the lock is joined only
 * for opening anyway beside holders that could be read. Write access therefore does not prove that
 * a lock is held; held() tells that.
 */
#include "app/DataFolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/ShownText.h"
#include "prompts/UserPrompts.h"

namespace vud {

namespace {

// Text from outside (a path, a lock file's host name) as the question shows it.
QString Shown(const QString& text) {
    return QString::fromStdString(ShownText(text.toStdString()));
}

}  // namespace

FolderAccess DataFolderLock::Take(const QString& folder, UserPrompts& prompts, QWidget* parent) {
    const std::filesystem::path root = QFile::encodeName(folder).toStdString();
    const FolderLockState state = ReadFolderLock(root);
    if (!state.Locked()) {
        lock_.Join(root);
        return FolderAccess::Write;
    }
    const QString path = QDir(folder).filePath(QString::fromUtf8(kLockFileName));
    QString held;
    // Two holders give one line, such as "프로세스 12, a, 프로세스 34, b". The host goes in by the last
    // arg call, so a "%1" inside a host name is not replaced.
    for (const LockHolder& h : state.holders) {
        if (!held.isEmpty()) held += QStringLiteral(", ");
        held += QCoreApplication::translate("DataFolderLock", "프로세스 %1, %2")
                    .arg(h.pid)
                    .arg(Shown(QString::fromStdString(h.host)));
    }
    const QString choices = QCoreApplication::translate(
        "DataFolderLock",
        "읽기 전용으로 열면 이 편집기는 아무것도 저장하지 않아요. 같이 열면 두 편집기 모두 "
        "저장할 수 있고, 저장할 때 다른 쪽이 바꾼 값과 합쳐요. 같은 값을 다르게 바꿨으면 "
        "물어봐요.");
    // An unreadable lock file names no holders, so that question shows the file's path instead and
    // adds when it may be deleted.
    const QString question =
        state.unreadable.empty()
            ? QCoreApplication::translate("DataFolderLock",
                                          "이 폴더는 다른 VudTool이 열고 있어요 (%1).")
                      .arg(held) +
                  u'\n' + choices
            : QCoreApplication::translate("DataFolderLock",
                                          "이 폴더의 잠금 화일(%1)을 읽을 수 없어요. 다른 "
                                          "VudTool이 열고 있는지 알 수 없어요.")
                      .arg(Shown(QDir::toNativeSeparators(path))) +
                  u'\n' + choices + u' ' +
                  QCoreApplication::translate(
                      "DataFolderLock",
                      "다른 VudTool이 열고 있지 않다면 이 잠금 화일을 지워도 돼요.");
    // The answer is an index into this list: 0 read-only, 1 open anyway, 2 quit. The order must
    // match the tests below, and read-only must stay first because ConsolePrompts answers 0.
    const int answer =
        prompts.Choose(parent, question,
                       {QCoreApplication::translate("DataFolderLock", "읽기 전용으로 열기"),
                        QCoreApplication::translate("DataFolderLock", "그래도 열기"),
                        QCoreApplication::translate("DataFolderLock", "끝내기")},
                       0);
    if (answer == 2) return FolderAccess::Quit;
    if (answer == 0) return FolderAccess::ReadOnly;
    // Open anyway: an unreadable lock file is left as it is (the editor then holds no lock).
    if (state.unreadable.empty()) lock_.Join(root);
    return FolderAccess::Write;
}

}  // namespace vud
