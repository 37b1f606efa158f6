#include "core/Backups.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "data/FileIo.h"

namespace vud {

namespace fs = std::filesystem;

namespace {

// A run folder's name taken apart: its stamp, and its number among the runs of that second (1
// for the first, which has none).
struct RunName {
    std::string stamp;
    unsigned long sequence = 1;
};

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYYMMDD-HHMMSS", optionally followed by "-N" for a later run in the same second: "-002" as
// this editor names it, "-2" as older ones did.
std::optional<RunName> ParseRunName(std::string_view name) {
    if (name.size() < 15 || name[8] != '-' || !AllDigits(name.substr(0, 8)) ||
        !AllDigits(name.substr(9, 6))) {
        return std::nullopt;
    }
    RunName run{std::string(name.substr(0, 15))};
    if (name.size() == 15) return run;
    const std::string_view number = name.substr(16);
    if (name[15] != '-' || !AllDigits(number)) return std::nullopt;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), run.sequence);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return run;
}

// The name of the sequence-th run of a second: zero-padded, so that names sort as the runs do.
std::string RunFolderName(const std::string& stamp, unsigned long sequence) {
    if (sequence <= 1) return stamp;
    char number[32];
    std::snprintf(number, sizeof number, "-%03lu", sequence);
    return stamp + number;
}

// Whether run folder a was made after b: by stamp, then by number, then by name (which only tells
// -2 from -002, two names of one number).
bool Later(const std::pair<RunName, fs::path>& a, const std::pair<RunName, fs::path>& b) {
    return std::tie(a.first.stamp, a.first.sequence, a.second) >
           std::tie(b.first.stamp, b.first.sequence, b.second);
}

// The run folders in backups, newest first.
std::vector<std::pair<RunName, fs::path>> RunFolders(const fs::path& backups) {
    std::vector<std::pair<RunName, fs::path>> runs;
    std::error_code ec;
    for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::optional<RunName> name = ParseRunName(it->path().filename().string());
        if (name && it->is_directory(typeError)) runs.emplace_back(*name, it->path());
    }
    std::sort(runs.begin(), runs.end(), Later);
    return runs;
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

std::vector<std::string> RunBackups::BeforeReplacingAll(const std::vector<std::string>& targets,
                                                        const WriteFunction& write) {
    std::vector<std::string> reasons(targets.size());
    if (skipped_) return reasons;
    const auto why = [](const std::string& reason) {
        return "the backup copy could not be made: " + reason;
    };
    std::vector<std::size_t> at;
    std::vector<std::vector<std::uint8_t>> contents;
    std::vector<std::string> identities;
    std::set<std::string> named;
    std::vector<fs::path> copies;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::error_code ec;
        if (!fs::is_regular_file(targets[i], ec)) continue;  // nothing there to lose
        std::string identity = PathIdentity(targets[i]);
        if (copied_.count(identity) ||
            std::find(identities.begin(), identities.end(), identity) != identities.end())
            continue;
        std::string error;
        auto bytes = ReadWholeFile(targets[i], &error);
        if (!bytes) {
            reasons[i] = why(targets[i] + ": " + error);
            continue;
        }
        if (runFolder_.empty() && !MakeRunFolder(&reasons[i])) {
            for (std::size_t k = i + 1; k < targets.size(); ++k) reasons[k] = reasons[i];
            for (std::size_t k : at) reasons[k] = reasons[i];
            return reasons;
        }
        // A file of the same name from another folder (Save As elsewhere) gets a numbered name.
        const std::string name = fs::path(targets[i]).filename().string();
        fs::path copy = runFolder_ / name;
        for (int n = 2; fs::exists(copy, ec) || named.count(copy.string()); ++n)
            copy = runFolder_ / (name + "~" + std::to_string(n));
        named.insert(copy.string());
        at.push_back(i);
        contents.push_back(std::move(*bytes));
        identities.push_back(std::move(identity));
        copies.push_back(copy);
    }
    std::vector<FileCommit> commits;
    for (std::size_t k = 0; k < at.size(); ++k)
        commits.push_back(
            {copies[k], contents[k], base_.empty() ? fs::path(".") : fs::path(base_)});
    BatchCommit batch;
    batch.write = write;
    const BatchResult result = CommitFiles(commits, batch);
    for (std::size_t k = 0; k < at.size(); ++k) {
        if (result.ok) {
            copied_.insert(identities[k]);
        } else {
            reasons[at[k]] = why(copies[k].string() + ": " +
                                 (result.errors[k].empty() ? result.note : result.errors[k]));
        }
    }
    return reasons;
}

void RunBackups::KeepVersions(const std::vector<std::string>& targets, const WriteFunction& write) {
    if (skipped_) return;
    // Forgotten as copied, the files are copied again under names of their own; those never
    // copied are then copied by the save as usual.
    std::set<std::string> before = copied_;
    for (const std::string& target : targets) copied_.erase(PathIdentity(target));
    BeforeReplacingAll(targets, write);
    for (const std::string& identity : before) copied_.insert(identity);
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
    // After the runs of the same second already there, whichever editor named them.
    const std::string stamp = stamp_();
    unsigned long sequence = 1;
    for (const auto& [run, path] : RunFolders(backups)) {
        if (run.stamp == stamp) sequence = std::max(sequence, run.sequence + 1);
    }
    for (int tries = 0; tries < 1000; ++tries, ++sequence) {
        const fs::path folder = backups / RunFolderName(stamp, sequence);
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
    std::vector<std::pair<RunName, fs::path>> runs = RunFolders(runFolder_.parent_path());
    // This run's folder always stays and counts as one of those kept, whatever the others' times.
    std::erase_if(runs, [&](const auto& run) { return run.second == runFolder_; });
    std::error_code ec;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i + 1 < kKeptRuns) {
            // What a save killed while it wrote a copy left behind.
            RemoveStaleTemporaries(runs[i].second, kStaleTemporaryAge);
        } else {
            fs::remove_all(runs[i].second, ec);
        }
    }
}

}  // namespace vud
