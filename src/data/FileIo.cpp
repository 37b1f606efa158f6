#include "data/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace vud {
namespace {

WriteFunction& writeFunction() {
    static WriteFunction fn;
    return fn;
}

long doWrite(int fd, const void* buf, std::size_t count) {
    if (writeFunction()) return writeFunction()(fd, buf, count);
    return ::write(fd, buf, count);
}

std::string errnoText(int err) {
    return std::strerror(err);
}

std::string randomSuffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 8; ++i) s += digits[rng() % 36];
    return s;
}

}  // namespace

void SetWriteFunctionForTesting(WriteFunction fn) {
    writeFunction() = std::move(fn);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error, std::size_t maxBytes) {
    auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errnoText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fail(errnoText(err));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("is a folder");
    }
    std::vector<std::uint8_t> data;
    if (S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            ::close(fd);
            return fail("file too large");
        }
        data.reserve(static_cast<std::size_t>(st.st_size));
    }
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(errnoText(err));
        }
        if (n == 0) break;
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return fail("file too large");
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

namespace {

// The file a path names once symbolic links are followed; it need not exist yet (a dangling link
// is saved by creating its target). A relative link counts from the link's own folder.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path, std::string& error) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = errnoText(ELOOP);
    return std::nullopt;
}

// Writes all bytes through the write seam, retrying after interruptions and partial writes.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = doWrite(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText(errno);
            return false;
        }
        if (n == 0) {
            error = "nothing could be written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces the contents of the open file itself: for a file with other names (hard links) or in
// a folder that takes no new file. Space is reserved first, so that a full disk is found before
// anything is overwritten; then the whole contents in one write from the start, cut to length
// and flushed. Takes over fd.
SaveResult WriteInPlace(int fd, std::span<const std::uint8_t> bytes) {
    SaveResult result;
    auto fail = [&](std::string why) {
        ::close(fd);
        result.error = std::move(why);
        return result;
    };
    if (!bytes.empty() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return fail(errnoText(errno));
    if (::lseek(fd, 0, SEEK_SET) != 0) return fail(errnoText(errno));
    std::string error;
    const char* damaged = " (the file was being written in place and may be incomplete)";
    if (!WriteAll(fd, bytes, error)) return fail(error + damaged);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        return fail(errnoText(errno) + damaged);
    if (::close(fd) != 0) {
        result.error = errnoText(errno) + damaged;
        return result;
    }
    result.ok = true;
    return result;
}

// Creates a new file with a short random name in the folder (a long target name leaves no room
// for a suffix) and the given mode; returns its descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& folder, mode_t mode, std::filesystem::path& temp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder / (".vudtool.tmp-" + randomSuffix());
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

SaveResult CommitFile(const std::filesystem::path& requested, std::span<const std::uint8_t> bytes) {
    SaveResult result;
    auto fail = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    if (requested.filename().empty()) return fail("no file name");
    std::string error;
    const auto followed = FollowLinks(requested, error);
    if (!followed) return fail(error);
    const std::filesystem::path& target = *followed;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) return fail("is a folder");

    // An existing file that cannot be opened for writing is not replaced: saving fails and the
    // file stays as it is.
    const bool regular = existed && S_ISREG(old.st_mode);
    int inPlace = -1;
    if (regular) {
        inPlace = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (inPlace < 0) return fail(errnoText(errno));
    }
    // A rename would split a file with other names from them.
    if (regular && old.st_nlink > 1) return WriteInPlace(inPlace, bytes);

    // The temporary file never has wider permissions than the file it becomes: it is created
    // with the final mode, or only for its creator while another owner is still to be set.
    const mode_t finalMode = existed ? (old.st_mode & 07777) : 0666;
    const bool otherOwner = existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid());
    const std::filesystem::path folder = target.parent_path();
    std::filesystem::path temp;
    const int fd = CreateTemporary(folder, otherOwner ? (finalMode & 0600) : finalMode, temp);
    if (fd < 0) {
        const int err = errno;
        // A folder that takes no new file: the file itself can still be written.
        if (inPlace >= 0) return WriteInPlace(inPlace, bytes);
        return fail(errnoText(err));
    }
    if (inPlace >= 0) ::close(inPlace);
    auto abandon = [&](std::string why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(why));
    };
    if (existed) {
        // Owner and group where the system allows (root may give the file back to its owner; a
        // user may keep a group of theirs), then the exact mode, which a change of owner clears
        // of its set-ID bits and the umask may have narrowed.
        if (otherOwner && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd, finalMode) != 0) return abandon(errnoText(errno));
    }
    if (!WriteAll(fd, bytes, error)) return abandon(error);
    if (::fsync(fd) != 0) return abandon(errnoText(errno));
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(errnoText(err));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(errnoText(err));
    }
    SyncFolder(folder);
    result.ok = true;
    return result;
}

}  // namespace vud
