#pragma once
// The lock an editor holds on its data folder while it runs (.vudtool.lock in the folder), so that
// a second editor started on the same folder knows about the first. The lock of an editor that
// died is taken over.

#include <QLockFile>
#include <QString>
#include <memory>

class QWidget;

namespace vud {

class UserPrompts;

inline constexpr char kLockFileName[] = ".vudtool.lock";

class DataFolderLock {
public:
    // Takes the lock on folder. When another running editor holds it, says which and asks
    // whether to open the folder anyway; false when the user chose to quit (the default). A
    // folder that takes no lock file (read-only) is opened without one.
    bool Take(const QString& folder, UserPrompts& prompts, QWidget* parent);
    // Gives the lock up (also when the object ends).
    void Release() { lock_.reset(); }
    bool held() const { return lock_ && lock_->isLocked(); }

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace vud
