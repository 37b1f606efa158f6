#pragma once
// Whole-file reading and all-or-nothing saving.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/ReadReport.h"

namespace vud {

// Reads a whole file. On failure returns nothing and sets *error (when given) to the reason.
// Files larger than maxBytes are refused rather than loaded.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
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

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames it over
// the target. On any failure the temporary file is removed, the old target is left untouched, and
// the result says why. An existing target that cannot be opened for writing is not replaced. The
// new file keeps the old one's mode, and its owner and group where the system allows; the
// temporary file is never readable by more than the final file.
// A symbolic link is followed to the file it names, which is created when it does not exist yet.
// A file with other names (hard links), or in a folder that takes no new file, is written in
// place instead: space reserved first, the whole contents in one write, cut to length and
// flushed; a failure part-way then says that the file may be incomplete.
SaveResult CommitFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Test seam: replaces the low-level write used by CommitFile (same contract as POSIX write).
// Pass an empty function to restore the default.
using WriteFunction = std::function<long(int fd, const void* buf, std::size_t count)>;
void SetWriteFunctionForTesting(WriteFunction fn);

}  // namespace vud
