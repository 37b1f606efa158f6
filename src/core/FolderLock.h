#pragma once
// The lock of a data folder: `.vudtool.lock` in it lists every editor that has the folder open
// for writing, one line each ("PID HOST TOKEN", the token telling apart editors of one process),
// so that the folder stays locked until the last of them closes. An entry of a process of this host
// that is gone is stale and left out. The file is changed only under an exclusive lock of the file
// itself (flock), so editors opening and closing at once never lose each other's entries. vudcli
// reads it before it writes into a folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vud {

inline constexpr char kLockFileName[] = ".vudtool.lock";

struct LockHolder {
    std::int64_t pid = 0;
    std::string host;
    std::string token;
    bool operator==(const LockHolder&) const = default;
};

// Who holds a folder now.
struct FolderLockState {
    std::vector<LockHolder> holders;
    // Why the lock file cannot be read (other contents, a link, a folder); empty when it can.
    std::string unreadable;
    bool Locked() const { return !holders.empty() || !unreadable.empty(); }
};
FolderLockState ReadFolderLock(const std::filesystem::path& folder);

// "process 123 on host", "processes 123 on host and 456 on other": the holders as messages name
// them.
std::string HoldersText(const std::vector<LockHolder>& holders);

// This process's entry in a folder's lock.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Leave(); }
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Adds this process to the folder's lock, creating the file; entries that cannot be read are
    // dropped (the user chose to open anyway). False, with why, when the lock file cannot be
    // written (a read-only folder): the folder is then open without a lock.
    bool Join(const std::filesystem::path& folder, std::string* why = nullptr);
    // Takes this process out; the file goes with the last entry.
    void Leave();
    bool held() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
    LockHolder self_;
};

}  // namespace vud
