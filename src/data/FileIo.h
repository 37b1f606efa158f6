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
// the result says why. A target that is a symbolic link has its link target replaced.
SaveResult CommitFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Test seam: replaces the low-level write used by CommitFile (same contract as POSIX write).
// Pass an empty function to restore the default.
using WriteFunction = std::function<long(int fd, const void* buf, std::size_t count)>;
void SetWriteFunctionForTesting(WriteFunction fn);

}  // namespace vud
