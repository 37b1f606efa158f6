#pragma once
// Whole-file reading and all-or-nothing saving.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/LeStream.h"
#include "data/ReadReport.h"

namespace vud {

// A file opened for reading, read piece by piece (ByteReader's source).
class FileByteSource : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // Opens the file; on failure returns false and sets *error (when given) to the reason. A
    // folder is refused, and so is a regular file larger than maxBytes.
    bool open(const std::filesystem::path& path, std::string* error = nullptr,
              std::size_t maxBytes = 256u << 20);
    // The size of a regular file; nothing for a pipe or a device, whose length shows only when
    // it has been read.
    std::optional<std::size_t> size() const { return size_; }
    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    // The reason the last read stopped early, empty when it reached the end.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::optional<std::size_t> size_;
    std::string error_;
};

// Reads a whole file. On failure returns nothing and sets *error (when given) to the reason.
// Files larger than maxBytes are refused rather than loaded.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error = nullptr,
                                                       std::size_t maxBytes = 256u << 20);
// The same for what is left of an opened file.
std::optional<std::vector<std::uint8_t>> ReadRest(FileByteSource& file,
                                                  std::string* error = nullptr,
                                                  std::size_t maxBytes = 256u << 20);

// Reads a whole file and hands its bytes to decode; when the file cannot be read, returns a report
// that says why (opened false) and decodes nothing.
template <typename Decode>
ReadReport ReadFileThen(const std::filesystem::path& path, Decode&& decode) {
    std::string error;
    auto data = ReadWholeFile(path, &error);
    if (!data) {
        ReadReport report;
        report.openError = error;
        return report;
    }
    return decode(std::span<const std::uint8_t>(*data));
}

// A symbolic link that a write into a folder must not follow: it leads out of the folder, or to
// nothing.
struct LinkOut {
    std::string target;    // where it leads, as an absolute path (or why that cannot be known)
    bool missing = false;  // nothing is there
};
// Whether a write to path would leave folder through a symbolic link: path itself a link to a
// file outside folder or to nothing, or a folder on the way a link out of folder. Nothing when
// path is a regular file or no file at all in folder, or a link to an existing file inside it.
std::optional<LinkOut> LinkLeavingFolder(const std::filesystem::path& path,
                                         const std::filesystem::path& folder);
// How a link out is said in a save's error: "is a link to T outside the folder" or "is a link to
// T, which does not exist".
std::string LinkOutText(const LinkOut& link);

// write, when given, stands for POSIX write() (a test's failing disk).
using WriteFunction = std::function<long(int fd, const void* buf, std::size_t count)>;

struct CommitOptions {
    WriteFunction write;
    // The folder the written file must lie in: a symbolic link at the target (or a folder on the
    // way) that leads out of it or to nothing is not followed, and the save fails saying so.
    // Empty: the target's own folder.
    std::filesystem::path folder;
    // A symbolic link at the target is replaced by the new file instead of being followed; the
    // file it names is left alone.
    bool replaceLink = false;
};

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames it over
// the target. On any failure the temporary file is removed, the old target is left untouched, and
// the result says why. An existing target that cannot be opened for writing is not replaced. The
// new file keeps the old one's mode, and its owner and group where the system allows; the
// temporary file is never readable by more than the final file.
// A symbolic link is followed to the existing file it names when that file lies in the folder of
// the options; any other link is refused (or replaced, with replaceLink).
// A file with other names (hard links), or in a folder that takes no new file, is written in
// place instead: space reserved first, the whole contents in one write, cut to length and
// flushed; a failure part-way then says that the file may be incomplete.
SaveResult CommitFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                      const CommitOptions& options);
SaveResult CommitFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                      const WriteFunction& write = {});

// Several files written all or nothing: every new file is written to a temporary file beside its
// target and flushed first; only then are they all renamed over their targets, and each folder
// flushed once. A failure before the renames changes no file; a failure among them puts the files
// already renamed back as they were (their old bytes are read first) and says so. A file with
// other names (hard links) is written in place after the others, as CommitFile does.
struct FileCommit {
    std::filesystem::path target;
    std::span<const std::uint8_t> bytes;
    std::filesystem::path folder;  // as CommitOptions::folder
    bool replaceLink = false;      // as CommitOptions::replaceLink
};
struct BatchCommit {
    WriteFunction write;
    // rename(2), when given: a test's failing folder.
    std::function<int(const char* from, const char* to)> rename;
};
struct BatchResult {
    bool ok = false;
    std::vector<std::string> errors;  // per file, in order: why it was not written; empty if it was
    std::string note;                 // what became of the others when a rename failed
};
BatchResult CommitFiles(std::span<const FileCommit> files, const BatchCommit& batch = {});

// How a file stood on disk, to tell later whether something else changed it.
struct FileStamp {
    bool exists = false;  // a regular file is there (a folder or a device is not a file's version)
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time in nanoseconds
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file a path names (through symbolic links); exists false when there is no
// regular file.
FileStamp StampOf(const std::filesystem::path& path);

// The one name a file has, however a path spells it (relative, through links, with ".."): for
// telling whether two paths name the same file.
std::string PathIdentity(const std::filesystem::path& path);

// CommitFile's temporary files are named this prefix and eight letters or digits.
inline constexpr char kTemporaryFilePrefix[] = ".vudtool.tmp-";
// Removes the temporary files of CommitFile in folder that were last modified longer ago than
// age: what a save killed part-way left behind. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds age);

}  // namespace vud
