#include "core/Backups.h"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <vector>

#include "data/FileIo.h"

namespace vud {

namespace fs = std::filesystem;

namespace {

// "YYYYMMDD-HHMMSS", optionally followed by "-N" for a second run in the same second.
bool IsRunFolderName(const std::string& name) {
    if (name.size() < 15 || name[8] != '-') return false;
    auto digits = [&](std::size_t from, std::size_t to) {
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                           name.begin() + static_cast<std::ptrdiff_t>(to),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(0, 8) || !digits(9, 15)) return false;
    if (name.size() == 15) return true;
    return name[15] == '-' && name.size() > 16 && digits(16, name.size());
}

}  // namespace

std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, n);
}

RunBackups::RunBackups(StampFunction stamp) : stamp_(std::move(stamp)) {}

bool RunBackups::BeforeReplacing(const std::string& target, std::string* reason,
                                 const WriteFunction& write) {
    if (skipped_) return true;
    std::error_code ec;
    if (!fs::is_regular_file(target, ec)) return true;  // nothing there to lose
    const std::string identity = PathIdentity(target);
    if (copied_.count(identity)) return true;

    auto fail = [&](const std::string& why) {
        if (reason) *reason = "the backup copy could not be made: " + why;
        return false;
    };
    std::string error;
    const auto bytes = ReadWholeFile(target, &error);
    if (!bytes) return fail(target + ": " + error);
    if (runFolder_.empty() && !MakeRunFolder(reason)) return false;

    // A file of the same name from another folder (Save As elsewhere) gets a numbered name.
    const std::string name = fs::path(target).filename().string();
    fs::path copy = runFolder_ / name;
    for (int n = 2; fs::exists(copy, ec); ++n) copy = runFolder_ / (name + "~" + std::to_string(n));
    CommitOptions options;
    options.write = write;
    options.folder = base_.empty() ? fs::path(".") : fs::path(base_);
    const SaveResult written = CommitFile(copy, *bytes, options);
    if (!written) return fail(copy.string() + ": " + written.error);
    copied_.insert(identity);
    return true;
}

bool RunBackups::MakeRunFolder(std::string* reason) {
    const fs::path backups = fs::path(base_ + kBackupFolderName);
    if (const auto out =
            LinkLeavingFolder(backups, base_.empty() ? fs::path(".") : fs::path(base_))) {
        if (reason)
            *reason =
                "the backup copy could not be made: " + backups.string() + " " + LinkOutText(*out);
        return false;
    }
    std::error_code ec;
    fs::create_directories(backups, ec);
    if (ec || !fs::is_directory(backups)) {
        if (reason) {
            *reason = "the backup copy could not be made: " + backups.string() + ": " +
                      (ec ? ec.message() : std::string("is not a folder"));
        }
        return false;
    }
    const std::string stamp = stamp_();
    for (int n = 1; n < 1000; ++n) {
        const fs::path folder = backups / (n == 1 ? stamp : stamp + "-" + std::to_string(n));
        if (fs::create_directory(folder, ec)) {
            runFolder_ = folder;
            RemoveOldRuns();
            return true;
        }
        if (ec) {
            if (reason) {
                *reason =
                    "the backup copy could not be made: " + folder.string() + ": " + ec.message();
            }
            return false;
        }
    }
    if (reason) *reason = "the backup copy could not be made: no free folder name for " + stamp;
    return false;
}

void RunBackups::RemoveOldRuns() const {
    std::error_code ec;
    std::vector<fs::path> runs;
    for (fs::directory_iterator it(runFolder_.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (it->path() != runFolder_ && IsRunFolderName(it->path().filename().string()) &&
            it->is_directory(typeError)) {
            runs.push_back(it->path());
        }
    }
    // Newest first by name; this run's folder always stays and counts as one of those kept.
    std::sort(runs.begin(), runs.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() > b.filename().string();
    });
    for (std::size_t i = kKeptRuns - 1; i < runs.size(); ++i) fs::remove_all(runs[i], ec);
}

}  // namespace vud
