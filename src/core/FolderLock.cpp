/*
 * Keeps a small text file in a folder that lists the processes using it, one line each with
 * process number, host and an optional token. Being listed is what counts as holding the lock, and
 * several holders may be listed at once, so Join does not fail because others are there. Join and
 * Leave take an exclusive flock just for the time of the change, read the list, drop entries of
 * dead local processes and write it back. ReadFolderLock only looks.
 */
#include "core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>
#include <utility>

namespace vud {

namespace {

std::string ThisHost() {
    char name[256] = {};
    // One byte is held back so that the name stays terminated even if it is cut short.
    if (::gethostname(name, sizeof name - 1) != 0) return "?";
    return name;
}

// Whether a process of this host is gone.
bool Gone(std::int64_t pid) {
    // Signal 0 delivers nothing and just tests for existence. Only ESRCH means gone: a process of
    // another user fails with EPERM and is alive. Numbers of 0 and below are caught first because
    // kill treats them as groups.
    return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

struct Parsed {
    std::vector<LockHolder> holders;  // live ones
    bool unreadable = false;
};

Parsed Parse(const std::string& text) {
    Parsed parsed;
    const std::string host = ThisHost();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        LockHolder h;
        std::string rest;
        // Two or three words are accepted; a fourth word, or a number that is missing or not
        // positive, marks the text unreadable, yet the remaining lines are still read.
        if (!(fields >> h.pid >> h.host) || h.pid <= 0 ||
            ((fields >> h.token) && (fields >> rest))) {
            parsed.unreadable = true;
            continue;
        }
        // Process numbers mean something only on their own host, so entries from other hosts are
        // kept untested.
        if (h.host == host && Gone(h.pid)) continue;
        parsed.holders.push_back(std::move(h));
    }
    return parsed;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            if (text.size() > (1u << 16)) break;  // no lock file is that long
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return text;
}

// The lock file opened and locked for a change (the file at the path, not one just removed);
// -1 with errno.
int OpenLocked(const std::filesystem::path& path, bool create) {
    // Between open and flock, the last holder may unlink the file, leaving this descriptor on a
    // file with no name. Comparing inode and device with what the path names now detects that.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0644);
        if (fd < 0) return -1;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                return -1;
            }
        }
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            return fd;
        }
        ::close(fd);  // removed by its last holder meanwhile: open the new one
    }
    // Set by hand because a failed comparison leaves no meaningful errno for the caller to report.
    errno = EAGAIN;
    return -1;
}

// Writes the holders back, or removes the file when none is left (still locked).
void WriteBack(int fd, const std::filesystem::path& path, const std::vector<LockHolder>& holders) {
    // Unlinking happens under the flock, so a process waiting in OpenLocked wakes, sees the
    // mismatch and opens again.
    if (holders.empty()) {
        ::unlink(path.c_str());
        return;
    }
    std::string text;
    for (const LockHolder& h : holders)
        text +=
            std::to_string(h.pid) + ' ' + h.host + (h.token.empty() ? "" : ' ' + h.token) + '\n';
    if (::ftruncate(fd, 0) != 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
        // Offsets are given explicitly because ReadAll moved the descriptor's position; the loop
        // goes on after partial writes.
        const ssize_t n =
            ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
    (void)::fsync(fd);
}

}  // namespace

FolderLockState ReadFolderLock(const std::filesystem::path& folder) {
    FolderLockState state;
    const std::filesystem::path path = folder / kLockFileName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return state;  // no lock file: nobody holds it
    if (S_ISLNK(st.st_mode)) {
        state.unreadable = "it is a symbolic link";
        return state;
    }
    // Checked before opening, since opening a FIFO for reading could block.
    if (!S_ISREG(st.st_mode)) {
        state.unreadable = "it is not a file";
        return state;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        state.unreadable = std::strerror(errno);
        return state;
    }
    const Parsed parsed = Parse(ReadAll(fd));
    ::close(fd);
    state.holders = parsed.holders;
    if (parsed.unreadable) state.unreadable = "its contents are not an editor's";
    return state;
}

std::string HoldersText(const std::vector<LockHolder>& holders) {
    // Three holders read as "processes 12 on a, 15 on b and 20 on c".
    std::string text = holders.size() == 1 ? "process " : "processes ";
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (i > 0) text += i + 1 == holders.size() ? " and " : ", ";
        text += std::to_string(holders[i].pid) + " on " + holders[i].host;
    }
    return text;
}

// Exchanging the path leaves the source's path empty, so a later Leave on it does nothing.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : path_(std::exchange(other.path_, {})), self_(std::move(other.self_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // Gives up the lock held so far before taking over the other's.
        Leave();
        path_ = std::exchange(other.path_, {});
        self_ = std::move(other.self_);
    }
    return *this;
}

bool FolderLock::Join(const std::filesystem::path& folder, std::string* why) {
    Leave();
    const std::filesystem::path path = folder / kLockFileName;
    const int fd = OpenLocked(path, /*create=*/true);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    std::vector<LockHolder> holders = Parse(ReadAll(fd)).holders;
    static unsigned counter = 0;
    // The counter tells apart several locks of one process, and the time tells apart processes
    // that reuse a number.
    self_ = {static_cast<std::int64_t>(::getpid()), ThisHost(),
             "e" + std::to_string(++counter) + "-" + std::to_string(::time(nullptr))};
    holders.push_back(self_);
    WriteBack(fd, path, holders);
    ::close(fd);
    path_ = path;
    return true;
}

void FolderLock::Leave() {
    if (path_.empty()) return;
    // Cleared before anything can fail, so a second Leave returns at once.
    const std::filesystem::path path = std::exchange(path_, {});
    const int fd = OpenLocked(path, /*create=*/false);
    if (fd < 0) return;
    std::vector<LockHolder> holders = Parse(ReadAll(fd)).holders;
    // If this empties the list, WriteBack removes the file.
    std::erase(holders, self_);
    WriteBack(fd, path, holders);
    ::close(fd);
}

}  // namespace vud
