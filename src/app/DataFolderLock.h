#pragma once
// The lock an editor holds on its data folder while it may write there (.vudtool.lock in the
// folder, core/FolderLock.h): every editor that has the folder open for writing is in it, so that
// the folder stays locked until the last of them closes. The entry of an editor that died is taken
// over.

#include <QString>

#include "core/FolderLock.h"

class QWidget;

namespace vud {

class UserPrompts;

// How an editor opens a folder.
enum class FolderAccess { Write, ReadOnly, Quit };

class DataFolderLock {
public:
    // Joins the lock of the folder. When other editors hold it (or its lock file cannot be
    // read), says which and asks: open read-only (the default; nothing is then written, and the
    // lock is not joined), open anyway, or quit. A folder that takes no lock file (read-only) is
    // opened without one.
    FolderAccess Take(const QString& folder, UserPrompts& prompts, QWidget* parent);
    // Leaves the lock (also when the object ends).
    void Release() { lock_.Leave(); }
    bool held() const { return lock_.held(); }

private:
    FolderLock lock_;
};

}  // namespace vud
