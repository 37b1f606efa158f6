#include "app/DataFolderLock.h"

#include <QCoreApplication>
#include <QDir>

#include "pages/UserPrompts.h"

namespace vud {

bool DataFolderLock::Take(const QString& folder, UserPrompts& prompts, QWidget* parent) {
    lock_ = std::make_unique<QLockFile>(QDir(folder).filePath(QString::fromUtf8(kLockFileName)));
    // An editor may stay open for days: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    if (lock_->error() != QLockFile::LockFailedError) {
        // No lock file can be made here (a read-only folder): nothing else can be saved here
        // without asking either.
        lock_.reset();
        return true;
    }
    qint64 pid = 0;
    QString host, application;
    lock_->getLockInfo(&pid, &host, &application);
    lock_.reset();
    const QString question =
        QCoreApplication::translate(
            "DataFolderLock",
            "이 폴더는 다른 VudTool이 열고 있어요 (프로세스 %1, %2).\n"
            "같이 열면 한쪽에서 저장한 화일을 다른 쪽이 덮어쓸 수 있어요. 그때마다 묻기는 해요.")
            .arg(pid)
            .arg(host.isEmpty() ? QStringLiteral("?") : host);
    return prompts.Confirm(parent, question,
                           QCoreApplication::translate("DataFolderLock", "그래도 열기"),
                           QCoreApplication::translate("DataFolderLock", "끝내기"));
}

}  // namespace vud
