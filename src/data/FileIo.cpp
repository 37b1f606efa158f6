#include "data/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <utility>

namespace vud {
namespace {

long DoWrite(const WriteFunction& write, int fd, const void* buf, std::size_t count) {
    if (write) return write(fd, buf, count);
    return ::write(fd, buf, count);
}

std::string errnoText(int err) {
    return std::strerror(err);
}

constexpr std::size_t kTemporarySuffixLength = 8;

std::string randomSuffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) s += digits[rng() % 36];
    return s;
}

}  // namespace

FileByteSource::~FileByteSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileByteSource::open(const std::filesystem::path& path, std::string* error,
                          std::size_t maxBytes) {
    auto fail = [&](std::string why) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (error) *error = std::move(why);
        return false;
    };
    if (fd_ >= 0) ::close(fd_);
    size_.reset();
    error_.clear();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return fail(errnoText(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(errnoText(errno));
    if (S_ISDIR(st.st_mode)) return fail("is a folder");
    if (S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail("file too large");
        size_ = static_cast<std::size_t>(st.st_size);
    }
    return true;
}

std::size_t FileByteSource::read(std::uint8_t* dst, std::size_t n) {
    if (fd_ < 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, dst, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error_ = errnoText(errno);
            return 0;
        }
    }
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error, std::size_t maxBytes) {
    FileByteSource file;
    if (!file.open(path, error, maxBytes)) return std::nullopt;
    return ReadRest(file, error, maxBytes);
}

std::optional<std::vector<std::uint8_t>> ReadRest(FileByteSource& file, std::string* error,
                                                  std::size_t maxBytes) {
    auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<std::uint8_t> data;
    if (file.size()) data.reserve(*file.size());
    std::uint8_t buf[65536];
    for (;;) {
        const std::size_t n = file.read(buf, sizeof buf);
        if (n == 0) break;
        if (data.size() + n > maxBytes) return fail("file too large");
        data.insert(data.end(), buf, buf + n);
    }
    if (!file.error().empty()) return fail(file.error());
    return data;
}

namespace {

// The file a path names once symbolic links are followed; it need not exist. A relative link
// counts from the link's own folder.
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
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::string& error,
              const WriteFunction& write) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = DoWrite(write, fd, bytes.data() + done, bytes.size() - done);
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

// An open file descriptor, closed with its owner.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting what close says (a delayed write error shows here).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// Replaces the contents of the open file itself: for a file with other names (hard links) or in
// a folder that takes no new file. Space is reserved first, so that a full disk is found before
// anything is overwritten; then the whole contents in one write from the start, cut to length and
// flushed.
SaveResult WriteInPlace(FileHandle file, std::span<const std::uint8_t> bytes,
                        const WriteFunction& write) {
    SaveResult result;
    const char* damaged = " (the file was being written in place and may be incomplete)";
    const int fd = file.get();
    if (!bytes.empty() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        result.error = errnoText(errno);
        return result;
    }
    std::string error;
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        result.error = errnoText(errno);
    } else if (!WriteAll(fd, bytes, error, write)) {
        result.error = error + damaged;
    } else if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0 ||
               !file.close()) {
        result.error = errnoText(errno) + damaged;
    } else {
        result.ok = true;
    }
    return result;
}

// Creates a new file with a short random name in the folder (a long target name leaves no room
// for a suffix) and the given mode; returns its descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& folder, mode_t mode, std::filesystem::path& temp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder / (kTemporaryFilePrefix + randomSuffix());
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const std::filesystem::path& folder) {
    const FileHandle dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) (void)::fsync(dir.get());
}

// Writes the bytes to a new file in the target's folder and flushes it (old: the target's status
// when it exists); `temp` names it. `refused` tells whether the folder took no new file: a case
// where writing the file in place can still succeed.
SaveResult WriteTemporary(const std::filesystem::path& target, const struct stat* old,
                          std::span<const std::uint8_t> bytes, bool& refused,
                          const WriteFunction& write, std::filesystem::path& temp,
                          FileHandle* unflushed = nullptr) {
    SaveResult result;
    // The temporary file never has wider permissions than the file it becomes: it is created
    // with the final mode, or only for its creator while another owner is still to be set.
    const mode_t finalMode = old ? (old->st_mode & 07777) : 0666;
    const bool otherOwner = old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid());
    FileHandle file(
        CreateTemporary(target.parent_path(), otherOwner ? (finalMode & 0600) : finalMode, temp));
    if (!file.valid()) {
        refused = true;
        result.error = errnoText(errno);
        return result;
    }
    if (old) {
        // Owner and group where the system allows (root may give the file back to its owner; a
        // user may keep a group of theirs), then the exact mode, which a change of owner clears
        // of its set-ID bits and the umask may have narrowed. A file system without modes may
        // refuse the mode: the file then stays narrower, never wider.
        if (otherOwner && ::fchown(file.get(), old->st_uid, old->st_gid) != 0)
            (void)::fchown(file.get(), static_cast<uid_t>(-1), old->st_gid);
        (void)::fchmod(file.get(), finalMode);
    }
    std::string error;
    if (!WriteAll(file.get(), bytes, error, write)) {
        result.error = error;
    } else if (unflushed) {
        // Flushed later with the others: their writing to the disk starts now, side by side.
        (void)::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        *unflushed = std::move(file);
        result.ok = true;
        return result;
    } else if (::fsync(file.get()) != 0 || !file.close()) {
        result.error = errnoText(errno);
    } else {
        result.ok = true;
        return result;
    }
    ::unlink(temp.c_str());
    temp.clear();
    return result;
}

// Writes the bytes to a new file in the target's folder and renames it over the target.
SaveResult ReplaceThroughTemporary(const std::filesystem::path& target, const struct stat* old,
                                   std::span<const std::uint8_t> bytes, bool& refused,
                                   const WriteFunction& write) {
    std::filesystem::path temp;
    SaveResult result = WriteTemporary(target, old, bytes, refused, write, temp);
    if (!result) return result;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // A file that the folder does not let us replace (another user's, in a folder with the
        // sticky bit) may still be written where it is.
        refused = errno == EPERM || errno == EACCES;
        result.ok = false;
        result.error = errnoText(errno);
        ::unlink(temp.c_str());
        return result;
    }
    SyncFolder(target.parent_path());
    return result;
}

// Where a write to a path goes once its links are followed (or the link itself is to be
// replaced), and how the file there stands; the reason when nothing may be written there.
struct Destination {
    std::filesystem::path target;
    bool existed = false;
    struct stat old {};
};
std::optional<Destination> DestinationOf(const std::filesystem::path& requested,
                                         const std::filesystem::path& chosenFolder,
                                         bool replaceLink, std::string& error);

// The path with every link of its existing part resolved (absolute; the rest kept as written).
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return path.lexically_normal();
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

bool Within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::string p = path.string();
    std::string f = folder.string();
    if (!f.empty() && f.back() != '/') f += '/';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

}  // namespace

std::optional<LinkOut> LinkLeavingFolder(const std::filesystem::path& path,
                                         const std::filesystem::path& folder) {
    const std::filesystem::path root = Resolved(folder.empty() ? "." : folder);
    std::filesystem::path where;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string error;
        const auto target = FollowLinks(path, error);
        if (!target) return LinkOut{error, true};
        where = Resolved(*target);
        struct stat there {};
        if (::stat(where.c_str(), &there) != 0) return LinkOut{where.string(), true};
    } else {
        const std::filesystem::path parent = path.parent_path();
        where = Resolved(parent.empty() ? "." : parent) / path.filename();
    }
    if (!Within(where, root)) return LinkOut{where.string(), false};
    return std::nullopt;
}

std::string LinkOutText(const LinkOut& link) {
    return link.missing ? "is a link to " + link.target + ", which does not exist"
                        : "is a link to " + link.target + " outside the folder";
}

SaveResult CommitFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                      const WriteFunction& write) {
    CommitOptions options;
    options.write = write;
    return CommitFile(target, bytes, options);
}

namespace {

std::optional<Destination> DestinationOf(const std::filesystem::path& requested,
                                         const std::filesystem::path& chosenFolder,
                                         bool replaceLink, std::string& error) {
    if (requested.filename().empty()) {
        error = "no file name";
        return std::nullopt;
    }
    Destination d;
    d.target = requested;
    const std::filesystem::path parent =
        requested.parent_path().empty() ? std::filesystem::path(".") : requested.parent_path();
    const std::filesystem::path& folder = chosenFolder.empty() ? parent : chosenFolder;
    if (replaceLink && ::lstat(requested.c_str(), &d.old) == 0 && S_ISLNK(d.old.st_mode)) {
        // The link itself goes: the new file is made beside it and renamed over it.
        const std::filesystem::path where = Resolved(parent) / requested.filename();
        if (!Within(where, Resolved(folder))) {
            error = LinkOutText({where.string(), false});
            return std::nullopt;
        }
        d.old = {};
    } else {
        if (const auto out = LinkLeavingFolder(requested, folder)) {
            error = LinkOutText(*out);
            return std::nullopt;
        }
        const auto target = FollowLinks(requested, error);
        if (!target) return std::nullopt;
        d.target = *target;
        d.existed = ::stat(d.target.c_str(), &d.old) == 0;
    }
    if (d.existed && S_ISDIR(d.old.st_mode)) {
        error = "is a folder";
        return std::nullopt;
    }
    return d;
}

}  // namespace

SaveResult CommitFile(const std::filesystem::path& requested, std::span<const std::uint8_t> bytes,
                      const CommitOptions& options) {
    SaveResult result;
    const WriteFunction& write = options.write;
    const std::optional<Destination> d =
        DestinationOf(requested, options.folder, options.replaceLink, result.error);
    if (!d) return result;
    // An existing file that cannot be opened for writing is not replaced: saving fails and the
    // file stays as it is.
    FileHandle inPlace;
    if (d->existed && S_ISREG(d->old.st_mode)) {
        inPlace =
            FileHandle(::open(d->target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!inPlace.valid()) {
            result.error = errnoText(errno);
            return result;
        }
        // A rename would split a file with other names from them.
        if (d->old.st_nlink > 1) return WriteInPlace(std::move(inPlace), bytes, write);
    }
    bool refused = false;
    result =
        ReplaceThroughTemporary(d->target, d->existed ? &d->old : nullptr, bytes, refused, write);
    if (!result.ok && refused && inPlace.valid())
        return WriteInPlace(std::move(inPlace), bytes, write);
    return result;
}

BatchResult CommitFiles(std::span<const FileCommit> files, const BatchCommit& batch) {
    BatchResult result;
    result.errors.assign(files.size(), {});
    const auto renameFile = [&](const std::filesystem::path& from,
                                const std::filesystem::path& to) {
        return batch.rename ? batch.rename(from.c_str(), to.c_str())
                            : ::rename(from.c_str(), to.c_str());
    };
    struct Prepared {
        Destination d;
        std::filesystem::path temp;
        bool inPlace = false;  // a file with other names: written in place at the end
        std::optional<std::vector<std::uint8_t>> oldBytes;
        FileHandle file;  // the temporary file, written, not yet flushed
    };
    std::vector<Prepared> prepared(files.size());
    const auto dropTemporaries = [&] {
        for (Prepared& p : prepared) {
            if (!p.temp.empty()) ::unlink(p.temp.c_str());
            p.temp.clear();
        }
    };
    // Every new file written and flushed beside its target; the first failure stops it all.
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        const std::optional<Destination> d =
            DestinationOf(files[i].target, files[i].folder, files[i].replaceLink, error);
        if (d && d->existed && S_ISREG(d->old.st_mode)) {
            const FileHandle check(
                ::open(d->target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
            if (!check.valid()) error = errnoText(errno);
        }
        if (!error.empty()) {
            result.errors[i] = error;
            dropTemporaries();
            result.note = "no file was written";
            return result;
        }
        prepared[i].d = *d;
        if (d->existed && S_ISREG(d->old.st_mode) && d->old.st_nlink > 1) {
            prepared[i].inPlace = true;
            continue;
        }
        bool refused = false;
        const SaveResult written =
            WriteTemporary(d->target, d->existed ? &d->old : nullptr, files[i].bytes, refused,
                           batch.write, prepared[i].temp, &prepared[i].file);
        if (!written) {
            result.errors[i] = written.error;
            dropTemporaries();
            result.note = "no file was written";
            return result;
        }
        if (d->existed) prepared[i].oldBytes = ReadWholeFile(d->target);
    }
    // Every new file on the disk before any is renamed.
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileHandle& file = prepared[i].file;
        if (!file.valid()) continue;
        if (::fsync(file.get()) != 0 || !file.close()) {
            result.errors[i] = errnoText(errno);
            dropTemporaries();
            result.note = "no file was written";
            return result;
        }
    }
    // Then the renames; a failure puts back what was renamed before it.
    std::set<std::string> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Prepared& p = prepared[i];
        if (p.inPlace) continue;
        if (renameFile(p.temp, p.d.target) == 0) {
            p.temp.clear();
            folders.insert(p.d.target.parent_path().string());
            continue;
        }
        result.errors[i] = errnoText(errno);
        std::size_t restored = 0, lost = 0;
        for (std::size_t k = 0; k < i; ++k) {
            const Prepared& back = prepared[k];
            if (back.inPlace) continue;
            bool ok = false;
            if (!back.d.existed) {
                ok = ::unlink(back.d.target.c_str()) == 0;
            } else if (back.oldBytes) {
                bool refused = false;
                ok =
                    ReplaceThroughTemporary(back.d.target, &back.d.old, *back.oldBytes, refused, {})
                        .ok;
            }
            ++(ok ? restored : lost);
        }
        dropTemporaries();
        result.note = lost == 0 ? "the files written before it were put back as they were"
                                : std::to_string(lost) +
                                      " of the files written before it could not be put back";
        for (const std::string& folder : folders) SyncFolder(folder);
        return result;
    }
    for (const std::string& folder : folders) SyncFolder(folder);
    // Files with other names, in place.
    for (std::size_t i = 0; i < files.size(); ++i) {
        Prepared& p = prepared[i];
        if (!p.inPlace) continue;
        FileHandle file(::open(p.d.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        const SaveResult written = file.valid()
                                       ? WriteInPlace(std::move(file), files[i].bytes, batch.write)
                                       : SaveResult{false, errnoText(errno)};
        if (!written) result.errors[i] = written.error;
    }
    result.ok = std::all_of(result.errors.begin(), result.errors.end(),
                            [](const std::string& e) { return e.empty(); });
    return result;
}

std::string PathIdentity(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec) p = std::filesystem::absolute(path, ec).lexically_normal();
    return p.string();
}

FileStamp StampOf(const std::filesystem::path& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::uintmax_t>(st.st_size);
    stamp.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

int RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds age) {
    namespace fs = std::filesystem;
    const std::string prefix = kTemporaryFilePrefix;
    auto isTemporaryName = [&](const std::string& name) {
        if (name.size() != prefix.size() + kTemporarySuffixLength || name.rfind(prefix, 0) != 0)
            return false;
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
    };
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!isTemporaryName(it->path().filename().string()) || !it->is_regular_file(entryError) ||
            it->is_symlink(entryError)) {
            continue;
        }
        const auto modified = it->last_write_time(entryError);
        if (entryError || now - modified < age) continue;
        if (fs::remove(it->path(), entryError)) ++removed;
    }
    return removed;
}

}  // namespace vud
