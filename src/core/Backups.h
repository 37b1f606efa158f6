#pragma once
// Copies of the data files as they were before this run of the editor first replaced them. The
// copies of one run go into one folder, .vudtool-backup/<YYYYMMDD-HHMMSS>/ in the base directory
// (<YYYYMMDD-HHMMSS>-002, -003... for later runs in the same second), made when the first copy is
// needed; only the newest run folders are kept.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/FileIo.h"

namespace vud {

inline constexpr char kBackupFolderName[] = ".vudtool-backup";

// The local time now as "YYYYMMDD-HHMMSS", the name of a run folder.
std::string LocalTimeStamp();

class RunBackups {
public:
    // Run folders kept, this run's included: the newest by name's time and number.
    static constexpr std::size_t kKeptRuns = 20;
    // Temporary files of a killed save (CommitFile's) in the kept run folders are removed when a
    // run folder is made, once they are this old: younger ones may be another editor's save.
    static constexpr std::chrono::seconds kStaleTemporaryAge{60};
    using StampFunction = std::function<std::string()>;

    explicit RunBackups(StampFunction stamp = LocalTimeStamp);

    // The folder that holds .vudtool-backup: a path ending in '/', or empty for the working
    // directory.
    void SetBaseDirectory(const std::string& base) { base_ = base; }

    // Call before target is replaced: copies it into this run's folder, unless it does not exist
    // or this run has copied it already. False, with the reason, when the copy cannot be made;
    // the target must then be left as it is.
    // The copies are written with write (see CommitFile), and only into the base directory.
    bool BeforeReplacing(const std::string& target, std::string* reason,
                         const WriteFunction& write = {});

    // The same for several targets at once, the copies written together (one flush of the run
    // folder); the reason for each target whose copy could not be made, empty for the others.
    std::vector<std::string> BeforeReplacingAll(const std::vector<std::string>& targets,
                                                const WriteFunction& write = {});

    // Copies of these files as they are now, even those copied before in this run (another
    // program changed them since): a name of their own beside the first copy ("name~2").
    // Unless the user chose to save without backups.
    void KeepVersions(const std::vector<std::string>& targets, const WriteFunction& write = {});

    // No more copies in this run: the user chose to save without them.
    void Skip() { skipped_ = true; }
    // A new run (another data folder): the next copy makes a new run folder.
    void Reset() {
        runFolder_.clear();
        copied_.clear();
        skipped_ = false;
    }

    // This run's folder; empty until the first copy.
    const std::filesystem::path& RunFolder() const { return runFolder_; }

private:
    bool MakeRunFolder(std::string* reason);
    // Removes the run folders past the newest kKeptRuns, and stale temporary files from the rest.
    void RemoveOldRuns() const;

    StampFunction stamp_;
    std::string base_;
    std::filesystem::path runFolder_;
    std::set<std::string> copied_;  // the files copied in this run, as absolute paths
    bool skipped_ = false;
};

}  // namespace vud
