#include "app/DataFolderLock.h"

#include <QCoreApplication>
#include <QDir>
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

bool DataFolderLock::Take(const QString& folder, UserPrompts& prompts, QWidget* parent) {
    const QString path = QDir(folder).filePath(QString::fromUtf8(kLockFileName));
    lock_ = std::make_unique<QLockFile>(path);
    // An editor may stay open for days: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    if (lock_->error() != QLockFile::LockFailedError) {
        // No lock file can be made here (a read-only folder): nothing else can be saved here
        // without asking either.
        lock_.reset();
        return true;
    }
    // QLockFile takes over the lock of a process that is gone, but not a file it cannot read: a
    // file of other contents, a folder, a link to nowhere. A link is never an editor's lock file,
    // whatever it points to.
    qint64 pid = 0;
    QString host, application;
    const bool read =
        lock_->getLockInfo(&pid, &host, &application) && pid > 0 && !QFileInfo(path).isSymLink();
    lock_.reset();
    const QString risk = QCoreApplication::translate(
        "DataFolderLock",
        "같이 열면 한쪽에서 저장한 화일을 다른 쪽이 덮어쓸 수 있어요. 그때마다 묻기는 해요.");
    const QString question =
        read ? QCoreApplication::translate(
                   "DataFolderLock", "이 폴더는 다른 VudTool이 열고 있어요 (프로세스 %1, %2).")
                       .arg(pid)
                       .arg(host.isEmpty() ? QStringLiteral("?") : Shown(host)) +
                   u'\n' + risk
             : QCoreApplication::translate("DataFolderLock",
                                           "이 폴더의 잠금 화일(%1)을 읽을 수 없어요. 다른 "
                                           "VudTool이 열고 있는지 알 수 없어요.")
                       .arg(Shown(QDir::toNativeSeparators(path))) +
                   u'\n' + risk + u' ' +
                   QCoreApplication::translate(
                       "DataFolderLock",
                       "다른 VudTool이 열고 있지 않다면 이 잠금 화일을 지워도 돼요.");
    return prompts.Confirm(parent, question,
                           QCoreApplication::translate("DataFolderLock", "그래도 열기"),
                           QCoreApplication::translate("DataFolderLock", "끝내기"));
}

}  // namespace vud
