/*
 * Moves unit records, the menu table and the mua table between memory and disk, with a TrackedFile
 * per file holding its path, its stamp, the bytes last seen on disk and the bytes that count as
 * saved. Startup comes first: it creates the blocks, reads the tables and unit 0, and takes the
 * tables' bases once the pages are bound. Tracked saves are gathered as PendingSave entries for
 * SaveFiles, which drops the unchanged, asks the user and merges with changes on disk. WriteFiles
 * then makes the backups and commits the rest as one batch. Messages, questions and page binding
 * go through hooks_.
 */
#include "core/EditorCore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/BlockChanges.h"
#include "core/GameNames.h"
#include "core/ReadChecks.h"
#include "core/RecordMerge.h"
#include "data/FileFormat.h"
#include "data/ShownText.h"

namespace vud {
namespace {

// Puts the path in place of the first "%s" by plain text replacement, not printf, so a percent
// sign in a path is not taken for a format. A format without "%s" comes back unchanged.
std::string WithPath(const char* format, const std::string& path) {
    std::string text = format;
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, ShownText(path));
    return text;
}

std::string WithCount(const char* format, std::size_t count) {
    std::string text = format;
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

// One line per file: "path: reason".
std::string FileList(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string list;
    for (const auto& [path, reason] : files) {
        // The line break goes before each entry but the first, so the list does not end in an
        // empty line.
        if (!list.empty()) list += '\n';
        // An entry with an empty reason is shown as its path alone; the question about files
        // changed on disk passes such entries.
        list += reason.empty() ? ShownText(path) : ShownText(path) + ": " + ShownText(reason);
    }
    return list;
}

// What stands at a path when it is something other than a file; empty for a file or nothing.
std::string NotAFile(const std::string& path) {
    std::error_code ec;
    // status() follows links, so a link to a folder is reported as a folder.
    const auto type = std::filesystem::status(path, ec).type();
    // When the type cannot be found out, nothing is reported here, and the read or write that
    // follows has to show what is wrong.
    if (ec || type == std::filesystem::file_type::not_found ||
        type == std::filesystem::file_type::regular) {
        return {};
    }
    return type == std::filesystem::file_type::directory ? "is a folder" : "is not a regular file";
}

// Changes A to Z and nothing else, whatever the locale: the bytes of a UTF-8 letter outside ASCII
// stay as they are.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The working directory followed by '/'; empty when it cannot be known.
std::string WorkingDirectory() {
    std::error_code ec;
    std::string directory = std::filesystem::current_path(ec).string();
    if (ec) return {};
    // Callers append file names directly, so the slash has to be there; the root folder already
    // ends in one and does not become "//".
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

}  // namespace

// The sizes are compared first because this form of std::equal takes no end for b and would read
// past it if b were shorter.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// Without a full stop, find gives npos and substr returns the whole text.
std::string UpToFirstFullStop(const std::string& text) {
    return text.substr(0, text.find('.'));
}

// Looks for the full stop after the last slash, so one in a folder's name does not count:
// "my.dir/unit.old.Vud" becomes "my.dir/unit".
std::string CutFileNameAtFirstFullStop(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.find('.', nameStart);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Finds the file that a name written in other letter case stands for. The composed path comes back
// unchanged when its name is empty, the folder cannot be listed, the exact name exists or nothing
// matches, so the result may name no file. The letter case of the folder part is not looked into.
std::string ExistingCaseVariant(const std::string& composed) {
    const auto slash = composed.rfind('/');
    // The folder keeps its trailing slash, so folder plus entry name gives the full path again.
    const std::string folder =
        slash == std::string::npos ? std::string{} : composed.substr(0, slash + 1);
    const std::string name = composed.substr(folder.size());
    if (name.empty()) return composed;

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return composed;
    std::vector<std::string> matches;
    // Advancing with an error code ends the search on a failed listing instead of throwing; the
    // matches found until then still count.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        std::error_code typeError;
        // A folder whose name matches is passed over. An entry whose type cannot be read gives
        // false here and so counts as a match.
        if (EqualIgnoringAsciiCase(entry, name) && !it->is_directory(typeError)) {
            matches.push_back(entry);
        }
    }
    if (matches.empty() || std::find(matches.begin(), matches.end(), name) != matches.end()) {
        return composed;
    }
    // The first name in byte order is taken, so the choice does not depend on the order the folder
    // is listed in: for "Unit.Vud" with "unit.vud" and "UNIT.VUD" on disk it is "UNIT.VUD", as
    // capitals sort before small letters.
    return folder + *std::min_element(matches.begin(), matches.end());
}

// The stamp is compared first, which spares reading the file when nothing touched it. A file that
// is gone does not count as changed, so a save creates it again; one that has appeared since does.
// With a new stamp the contents decide: a file rewritten with the same bytes is unchanged, and one
// that cannot be read now counts as changed.
bool TrackedFile::ChangedOnDisk() const {
    const FileStamp now = StampOf(path);
    if (now == stamp || !now.exists) return false;
    if (!stamp.exists) return true;
    const auto bytes = ReadWholeFile(path);
    return !bytes || *bytes != onDisk;
}

// Brings the tracking in line with a file just written. It must run after the write, because it
// takes the new stamp from disk, and it lifts the marks that make SaveFiles ask before replacing.
void TrackedFile::Written(std::vector<std::uint8_t> bytes) {
    stamp = StampOf(path);
    // The base gets a copy first, since the next line moves the bytes away.
    base = bytes;
    onDisk = std::move(bytes);
    unreadable.clear();
    linkOut.reset();
    notAFile.clear();
}

EditorCore::EditorCore(EditorHooks& hooks)
    : currentName(UpToFirstFullStop(UnitFileTable[0])), hooks_(hooks) {}

EditorCore::~EditorCore() = default;

void EditorCore::ReportSaveFailure(const std::string& path, const std::string& reason) {
    hooks_.ShowMessage(WithPath(kCannotSaveMessage, path), ShownText(reason));
}

void EditorCore::ReportMissingFile(const std::string& path) {
    hooks_.ShowMessage(WithPath(kMissingFileMessage, path));
}

void EditorCore::ShowReadReport(const std::string& path, const ReadReport& report,
                                const std::string& savingLine) {
    // The path is entered in reported_ only when there is something to tell, so a clean read does
    // not use up the one report a file gets until Restart clears the set.
    if (report.clean() || !reported_.insert(PathIdentity(path)).second) return;
    std::string detail;
    for (const ReadIssue& issue : report.issues) detail += ShownText(issue.message) + "\n";
    detail += savingLine;
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    hooks_.ShowMessage(WithPath(kReadProblemsMessage, path), detail);
}

// Writes a batch and returns one flag per entry, in the order of `writes`, true where the file was
// written. In read-only mode the flags are all false and nothing is asked or reported. Failures
// are shown here in one message, so callers need not report them again.
std::vector<bool> EditorCore::WriteFiles(const std::vector<FileWrite>& writes) {
    std::vector<bool> go(writes.size(), true), done(writes.size(), false);
    if (readOnly_) return done;
    // Backups first, one question for every copy that cannot be made. A link that is replaced
    // loses nothing: the file it names stays.
    std::vector<std::pair<std::string, std::string>> noBackup;
    std::vector<std::size_t> noBackupAt;
    std::vector<std::string> targets;
    std::vector<std::size_t> targetAt;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // An entry that already has a reason not to be written needs no backup either.
        if (writes[i].replaceLink || !writes[i].cannot.empty()) continue;
        targets.push_back(writes[i].path);
        // Entries may have been left out, so this leads from a target back to its write: with
        // three writes of which the second replaces a link, targetAt is {0, 2}, and reasons[1]
        // belongs to writes[2].
        targetAt.push_back(i);
    }
    const std::vector<std::string> reasons = backups.BeforeReplacingAll(targets, write_);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        if (reasons[k].empty()) continue;
        noBackup.emplace_back(targets[k], reasons[k]);
        noBackupAt.push_back(targetAt[k]);
    }
    if (!noBackup.empty()) {
        const bool without = noBackup.size() == 1
                                 ? hooks_.Ask(WithPath(kNoBackupQuestion, noBackup[0].first) +
                                                  "\n(" + ShownText(noBackup[0].second) + ")",
                                              kSaveWithoutBackup, kCancel)
                                 : hooks_.Ask(WithCount(kNoBackupFilesQuestion, noBackup.size()),
                                              kSaveWithoutBackup, kCancel, FileList(noBackup));
        if (without) {
            backups.Skip();
        } else {
            // Cancelling drops just the files whose copy could not be made; the others in the
            // batch are still written.
            for (std::size_t i : noBackupAt) go[i] = false;
        }
    }

    // All or nothing: every file written beside its target first, then all renamed.
    std::vector<std::size_t> at;
    std::vector<FileCommit> commits;
    std::vector<std::pair<std::string, std::string>> failed;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!go[i]) continue;
        const FileWrite& w = writes[i];
        // Kept out of the commit, so that a target known to be impossible does not stop the files
        // that can be written.
        if (!w.cannot.empty()) {
            failed.emplace_back(w.path, w.cannot);
            continue;
        }
        // A data file stays in the data folder; a file the user named stays in its own.
        commits.push_back(
            {w.path, w.bytes, w.ownFolder ? std::string() : baseDirectory, w.replaceLink});
        // Leads from a commit back to its write, as targetAt does for the backups.
        at.push_back(i);
    }
    BatchCommit batch;
    batch.write = write_;
    batch.rename = rename_;
    const BatchResult result = CommitFiles(commits, batch);
    for (std::size_t k = 0; k < commits.size(); ++k) {
        const FileWrite& w = writes[at[k]];
        if (!result.errors[k].empty()) {
            failed.emplace_back(w.path, result.errors[k]);
            continue;
        }
        // The note concerns the batch as a whole: a file with no error of its own was then not
        // written either, and is listed with that reason.
        if (!result.note.empty()) {
            failed.emplace_back(w.path, "not written: " + result.note);
            continue;
        }
        done[at[k]] = true;
        // Whichever tracked file this was (Save As may name one), it now holds these bytes.
        const std::string identity = PathIdentity(w.path);
        // Files are compared by identity, not by path text, since two spellings can lead to the
        // same file. An empty path means the entry tracks no file yet.
        for (TrackedFile* file : {&unitFile_, &menuFile_, &muaFile_}) {
            if (!file->path.empty() && PathIdentity(file->path) == identity) file->Written(w.bytes);
        }
        // A held unit's file may be the one written too; without this its next save would take the
        // editor's own write for a change by another program.
        for (auto& [index, unit] : held_) {
            if (!unit.file.path.empty() && PathIdentity(unit.file.path) == identity) {
                unit.file.Written(w.bytes);
            }
        }
    }
    if (failed.size() == 1) {
        ReportSaveFailure(failed[0].first, failed[0].second);
    } else if (!failed.empty()) {
        hooks_.ShowMessage(WithCount(kCannotSaveFilesMessage, failed.size()), FileList(failed));
    }
    return done;
}

// Writes one file the user named, without the comparison with a base and the check for changes on
// disk that SaveFiles makes. Backup and commit are the same as for the data files, except that
// ownFolder leaves the commit's folder empty instead of passing the data folder.
bool EditorCore::WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileWrite write;
    write.path = path;
    write.bytes = bytes;
    write.ownFolder = true;
    return WriteFiles({write}).front();
}

// Takes a set of files through the questions and the merge, then writes what is left as one batch.
// Returns true when no write failed; files that were unchanged or that the user chose to keep do
// not count as failures. An entry marked in `keep` is finished and is skipped by the later steps.
bool EditorCore::SaveFiles(std::vector<PendingSave> saves) {
    // Data equal to its base has nothing to save. A file without a base passes this test whatever
    // its data, which is how a missing unit file gets created at the next save.
    std::erase_if(saves,
                  [](const PendingSave& s) { return s.file->base && *s.file->base == s.bytes; });
    if (saves.empty()) return true;
    // Nothing is written, nothing asked: the changes stay in memory.
    if (readOnly_) return false;
    std::vector<bool> keep(saves.size(), false);

    // Files replaced only when the user says so: one question for all of them. Not asked again
    // unless the data changes once more.
    std::vector<std::size_t> asking;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const TrackedFile& file = *saves[i].file;
        // These are the files whose content the editor could not take over, and links that lead
        // out of the data folder.
        if (!file.unreadable.empty() || file.linkOut) asking.push_back(i);
    }
    if (!asking.empty()) {
        bool replace = false;
        if (asking.size() == 1) {
            const TrackedFile& file = *saves[asking[0]].file;
            replace = file.linkOut ? hooks_.Ask(WithPath(kReplaceLinkQuestion, file.path), kReplace,
                                                kKeepFile, ShownText(LinkOutText(*file.linkOut)))
                                   : hooks_.Ask(WithPath(kReplaceUnreadableQuestion, file.path) +
                                                    "\n(" + ShownText(file.unreadable) + ")",
                                                kReplace, kKeepFile);
        } else {
            std::vector<std::pair<std::string, std::string>> list;
            for (std::size_t i : asking) {
                const TrackedFile& file = *saves[i].file;
                list.emplace_back(file.path,
                                  file.linkOut ? LinkOutText(*file.linkOut) : file.unreadable);
            }
            replace = hooks_.Ask(WithCount(kReplaceFilesQuestion, asking.size()), kReplace,
                                 kKeepFile, FileList(list));
        }
        if (!replace) {
            for (std::size_t i : asking) {
                // Taking the refused data as the base makes the next save see it as unchanged.
                // Once an edit makes the bytes differ again, the question comes back.
                saves[i].file->base = saves[i].bytes;
                keep[i] = true;
            }
        }
    }

    // Files another program changed since they were read: merged with the editor's data; those
    // that cannot be merged (unreadable now) are asked about, one question for all of them.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (!keep[i] && saves[i].file->ChangedOnDisk()) changed.push_back(i);
    }
    // Merged entries now carry the merged bytes and go on to the write below; `changed` keeps
    // those that could not be merged.
    changed = MergeWithDisk(saves, changed);
    if (!changed.empty()) {
        std::vector<std::pair<std::string, std::string>> list;
        for (std::size_t i : changed) list.emplace_back(saves[i].file->path, "");
        const bool overwrite =
            changed.size() == 1
                ? hooks_.Ask(WithPath(kChangedOnDiskQuestion, list[0].first), kOverwrite, kKeepFile)
                : hooks_.Ask(WithCount(kChangedOnDiskFilesQuestion, changed.size()), kOverwrite,
                             kKeepFile, FileList(list));
        if (!overwrite) {
            for (std::size_t i : changed) {
                // The file's present content replaces the editor's data for this entry, so there
                // is nothing left to write for it.
                saves[i].reload();
                keep[i] = true;
            }
        }
    }

    std::vector<FileWrite> writes;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (keep[i]) continue;
        FileWrite write;
        write.path = saves[i].file->path;
        write.bytes = saves[i].bytes;
        write.replaceLink = saves[i].file->linkOut.has_value();
        // What stands there now takes no file (a folder): it fails alone, not the others with it.
        if (!write.replaceLink) write.cannot = NotAFile(write.path);
        writes.push_back(std::move(write));
    }
    const std::vector<bool> written = WriteFiles(writes);
    // all_of over an empty list is true, so a save in which each file was kept counts as done.
    return std::all_of(written.begin(), written.end(), [](bool w) { return w; });
}

namespace {

// A block read from a file's bytes: the defaults where the file has nothing (no bytes, or a
// version the reader does not take).
template <typename Block>
std::unique_ptr<Block> Decoded(const RecordFormat<Block>& format,
                               const std::vector<std::uint8_t>& bytes) {
    auto block = std::make_unique<Block>();
    format.Reset(*block);
    // The base of a file that did not exist when it was looked at has no bytes; a file that has
    // appeared since is therefore merged against the defaults.
    if (!bytes.empty() && format.Reads(format.ProbeVersion(bytes))) format.Read(bytes, *block);
    return block;
}

// One file's merge: the merged and the file's block as bytes, and the leaves of note.
struct FileMerge {
    // The index in the list of saves, since saves that cannot be merged get no FileMerge.
    std::size_t save = 0;
    SchemaBlock kind = SchemaBlock::Unit;
    // Images of the block in memory, not of the file: the leaves' offsets count from the start of
    // the block and fit both.
    std::vector<std::uint8_t> merged, theirs;
    std::vector<MergeLeaf> conflicts, fromTheirs;
};

// Merges three states of one block: `base` as last seen on disk, `mine` as edited, and `theirs` as
// the file is now. The two read from bytes pass through `fix` first, which repeats what the editor
// changes in a block after reading it; otherwise that change would look like an edit.
template <typename Block>
FileMerge MergeBlocks(const RecordFormat<Block>& format, const std::vector<std::uint8_t>& base,
                      const Block& mine, const std::vector<std::uint8_t>& theirs,
                      const std::function<void(Block&)>& fix) {
    const std::unique_ptr<Block> b = Decoded(format, base), t = Decoded(format, theirs);
    fix(*b);
    fix(*t);
    MergeResult<Block> result = MergeRecords(*b, mine, *t);
    FileMerge m;
    // These are views into the two blocks, which go when the function returns; hence the copies
    // below.
    const std::span<const std::uint8_t> merged = BytesOf(*result.merged), other = BytesOf(*t);
    m.merged.assign(merged.begin(), merged.end());
    m.theirs.assign(other.begin(), other.end());
    m.conflicts = std::move(result.conflicts);
    m.fromTheirs = std::move(result.fromTheirs);
    return m;
}

// Where a leaf of a block is, as a conflict names it: the record and the field's title.
std::pair<std::string, std::string> LeafPlace(SchemaBlock kind, const MergeLeaf& leaf) {
    const BlockField found = FieldInBlock(kind, leaf.offset);
    // An offset that belongs to no known field is named by the leaf's path, with no record.
    if (!found.field) return {{}, leaf.path};
    std::string record;
    switch (found.field->table) {
        case TableKind::Grades:
            // Indices count from 0 and the names shown from 1: index 0 is "grade 1".
            record = "grade " + std::to_string(found.index + 1);
            break;
        case TableKind::Levels:
            record = "level " + std::to_string(found.index + 1);
            break;
        case TableKind::Buttons:
            record = "button " + std::to_string(found.index + 1);
            break;
        case TableKind::Units:
            break;
        default:
            record = TableEntryName(found.field->table, found.index);
            break;
    }
    return {record, found.field->Title()};
}

}  // namespace

// Merges the listed saves with what their files hold now and returns the indices that could not be
// merged. The blocks in the editor stay untouched until the conflicts are settled and the files'
// versions have been handed to the backups. A merged save gets new bytes, but nothing is written
// to its file here: that is left to SaveFiles.
std::vector<std::size_t> EditorCore::MergeWithDisk(std::vector<PendingSave>& saves,
                                                   const std::vector<std::size_t>& changed) {
    std::vector<std::size_t> unmerged;
    std::vector<FileMerge> merges;
    for (std::size_t i : changed) {
        PendingSave& s = saves[i];
        const auto theirs = ReadWholeFile(s.file->path);
        // Without a block in memory to merge into, or without readable bytes, the user has to
        // choose between the two versions as a whole.
        if (!s.live || !theirs) {
            unmerged.push_back(i);
            continue;
        }
        FileMerge m;
        switch (s.kind) {
            case SchemaBlock::Unit: {
                const auto& mine = *static_cast<const CharacterRecord*>(s.live);
                // The editor keeps a record under its own row whatever ID the file holds, so both
                // versions get that ID and it cannot show up as a difference.
                m = MergeBlocks<CharacterRecord>(
                    UnitFormat(), s.file->onDisk, mine, *theirs,
                    [&mine](CharacterRecord& r) { r.characterId = mine.characterId; });
                break;
            }
            case SchemaBlock::Menu:
                m = MergeBlocks<MenuTable>(MenuFormat(), s.file->onDisk,
                                           *static_cast<const MenuTable*>(s.live), *theirs,
                                           [](MenuTable&) {});
                break;
            case SchemaBlock::Mua:
                m = MergeBlocks<MuaTable>(MuaFormat(), s.file->onDisk,
                                          *static_cast<const MuaTable*>(s.live), *theirs,
                                          [](MuaTable&) {});
                break;
        }
        m.save = i;
        m.kind = s.kind;
        merges.push_back(std::move(m));
    }
    if (merges.empty()) return unmerged;

    // The conflicts of every file, in one question.
    std::vector<EditorHooks::Conflict> conflicts;
    for (const FileMerge& m : merges) {
        const std::string file = std::filesystem::path(saves[m.save].file->path).filename();
        for (const MergeLeaf& leaf : m.conflicts) {
            auto [record, field] = LeafPlace(m.kind, leaf);
            conflicts.push_back({file, record, field, leaf.base, leaf.ours, leaf.theirs});
        }
    }
    if (!conflicts.empty()) hooks_.ResolveConflicts(conflicts);
    // `conflicts` is one flat list over the files, so this walk must go in the order it was
    // filled: if the first file has 2 conflicts, the second file's start at 2.
    std::size_t at = 0;
    std::vector<std::pair<std::string, std::string>> taken;
    for (FileMerge& m : merges) {
        const std::string file = std::filesystem::path(saves[m.save].file->path).filename();
        for (const MergeLeaf& leaf : m.conflicts) {
            if (conflicts[at++].takeTheirs) {
                // Both images are of the same block type, so the same offset and size pick the
                // same field. A conflict not taken stays as MergeRecords left it.
                std::memcpy(m.merged.data() + leaf.offset, m.theirs.data() + leaf.offset,
                            leaf.size);
                taken.emplace_back(file, leaf.path + " = " + leaf.theirs);
            }
        }
        // These are in the merged block already; they are gathered just for the message at the
        // end.
        for (const MergeLeaf& leaf : m.fromTheirs)
            taken.emplace_back(file, leaf.path + " = " + leaf.theirs);
    }

    // The files as another program left them, kept whatever is written over them.
    std::vector<std::string> paths;
    for (const FileMerge& m : merges) paths.push_back(saves[m.save].file->path);
    backups.KeepVersions(paths, write_);

    // The merged data into the editor, as one change.
    std::vector<std::int32_t> units;
    for (const FileMerge& m : merges) {
        // Entries that belong to no unit have a negative row and are left out of the list given to
        // the hook.
        if (saves[m.save].unit >= 0) units.push_back(saves[m.save].unit);
    }
    hooks_.BeginDataChange("Merge with changes on disk", units);
    for (const FileMerge& m : merges) {
        PendingSave& s = saves[m.save];
        // Copying into the existing block keeps its address, so pointers to its fields still hold
        // after the merge.
        std::memcpy(s.live, m.merged.data(), m.merged.size());
        switch (s.kind) {
            case SchemaBlock::Unit:
                // The bytes were made before the merge. Without making them anew, SaveFiles would
                // write the unmerged data over the other program's changes.
                s.bytes = UnitFormat().Write(*static_cast<const CharacterRecord*>(s.live));
                break;
            case SchemaBlock::Menu:
                s.bytes = MenuFormat().Write(*static_cast<const MenuTable*>(s.live));
                break;
            case SchemaBlock::Mua:
                s.bytes = MuaFormat().Write(*static_cast<const MuaTable*>(s.live));
                break;
        }
    }
    hooks_.EndDataChange();
    if (!taken.empty()) hooks_.ShowMessage(kMergedMessage, FileList(taken));
    return unmerged;
}

// True also when the unit has not changed, as SaveFiles then finds nothing to write.
bool EditorCore::SaveUnitTracked() {
    return SaveFiles({UnitToSave()});
}

// Notes whether the path is a link out of the data folder and whether something other than a file
// stands there. With `tell` off nothing is shown or marked as told, so loading the units in the
// background does not use up a later message.
void EditorCore::CheckPath(TrackedFile& file, bool tell) {
    file.linkOut = LinkLeavingFolder(file.path, baseDirectory);
    file.notAFile = NotAFile(file.path);
    // The prefix keeps link messages apart from read reports in the same set: one file can have
    // one of each.
    if (tell && file.linkOut && reported_.insert("link:" + PathIdentity(file.path)).second) {
        hooks_.ShowMessage(WithPath(kLinkOutMessage, file.path),
                           ShownText(LinkOutText(*file.linkOut)));
    }
}

std::string EditorCore::UnitFilePath(std::int32_t index) const {
    return ExistingCaseVariant(baseDirectory + UnitFileTable[index]);
}

void EditorCore::UpdateTitle(const std::string& text) {
    hooks_.SetWindowTitle(WithPath(kTitleFormat, text));
}

// Reads the file of currentUnit, which must be set beforehand; `composed` serves the messages
// alone. There are three outcomes: the file is missing, it exists but cannot be read, or its
// record is taken over. In the first two the record on show stays as it is.
void EditorCore::ReadUnit(const std::string& composed, bool startUp) {
    const std::int32_t index = currentUnit;
    // This also drops the previous unit's base, so a unit whose file turns out to be missing has
    // none and is written at the next save.
    unitFile_ = TrackedFile{};
    unitFile_.path = UnitFilePath(index);
    // Taken before the read, so that a change made while reading shows up later as a different
    // stamp.
    unitFile_.stamp = StampOf(unitFile_.path);

    const bool named = UnitFileTable[index][0] != '\0';
    if (named) CheckPath(unitFile_, /*tell=*/true);
    // A link out that names no file has been told, and is replaced only when the user says so.
    const bool linkToNothing =
        unitFile_.linkOut && (unitFile_.linkOut->missing || !unitFile_.notAFile.empty());
    std::string error = unitFile_.notAFile;
    std::optional<std::vector<std::uint8_t>> data;
    if (named && error.empty() && !linkToNothing) data = ReadWholeFile(unitFile_.path, &error);
    // A file that exists but could not be read does not count as missing; it goes on to the error
    // handling below with its reason in `error`.
    if (!data &&
        (linkToNothing || (unitFile_.notAFile.empty() && (!named || !unitFile_.stamp.exists)))) {
        // Missing: the record keeps the previous unit's content under the new ID, and the next
        // save creates the new unit's file from it. At start-up it holds the defaults, which
        // then count as what the file started with. A link to nothing is replaced only when
        // the user has changed the data and says so.
        if (!linkToNothing) ReportMissingFile(composed);
        // With a base equal to the record, the unit counts as unchanged and no file is created
        // until the user edits something.
        if (startUp || linkToNothing) unitFile_.base = UnitFormat().Write(*characterRecord);
        TakeUnitRunBase(nullptr, index);
        return;
    }
    const RecordFormat<CharacterRecord>& format = UnitFormat();
    std::int32_t version = -1;
    if (data) {
        version = format.ProbeVersion(*data);
        if (!format.Reads(version)) {
            // A file of 20 bytes without a version is reported as too short, with its size; one of
            // 40 bytes that gives -1 is reported as "unknown version -1".
            error = version == -1 && data->size() < 36
                        ? "the file is too short to hold a version (" +
                              std::to_string(data->size()) + " bytes)"
                        : "unknown version " + std::to_string(version);
        }
    }
    if (!error.empty()) {
        // It exists but cannot be read: as for a missing file, except that it is only replaced
        // when the user says so. Where no file can be (a folder), nothing is saved unless the
        // data is changed, and then the unit can still be left.
        // A folder is told once per run, as the reader's reports are.
        if (!unitFile_.Unsavable() ||
            reported_.insert("folder:" + PathIdentity(unitFile_.path)).second)
            hooks_.ShowMessage(WithPath(kUnreadableFileMessage, composed), ShownText(error));
        // Kept although it cannot be decoded, so that ChangedOnDisk can tell later whether the
        // file is still the one met here.
        if (data) unitFile_.onDisk = std::move(*data);
        // This mark makes SaveFiles ask before the file is replaced.
        if (!unitFile_.Unsavable()) unitFile_.unreadable = error;
        if (startUp || unitFile_.Unsavable()) unitFile_.base = format.Write(*characterRecord);
        TakeUnitRunBase(nullptr, index);
        return;
    }

    if (version != format.newestVersion()) hooks_.ShowMessage(kOlderVersionMessage);
    // What the file does not cover starts as in a new record, not as the previous unit had it.
    auto fresh = std::make_unique<CharacterRecord>();
    format.Reset(*fresh);
    ReadReport report = format.Read(*data, *fresh).report;
    // Runs while the record still has the ID read from the file; the next line replaces it with
    // the row's.
    CheckUnitRow(*fresh, index, report);
    fresh->characterId = index;
    *characterRecord = *fresh;
    unitFile_.onDisk = std::move(*data);

    // The unit has a file from here on, so SaveUnit does not ask for a name.
    hasFileName = true;
    TakeUnitRunBase(characterRecord.get(), index);
    hooks_.RebindUnitPages();
    // Taken from the record after the new ID and the rebinding, and in the newest format, so
    // neither these nor an older file version makes an unedited unit look changed.
    unitFile_.base = format.Write(*characterRecord);
    ShowReadReport(unitFile_.path, report, UnitSavingLine(*characterRecord));
}

// Saves the unit being left, then shows the one in row `index`. A row out of range or the current
// row changes nothing. A currentUnit of -1 marks the first call after start-up or Restart, when
// there is no unit to save.
void EditorCore::SwitchUnit(std::int32_t index) {
    if (!characterRecord || index < 0 || index >= kCharacterIdCount) return;
    if (index == currentUnit) return;

    // The record may already carry the new ID; it is saved under its own unit's ID. When that
    // save fails the switch stops here, so the edits are not lost; a unit without a file name
    // (an empty table row) can never be saved and does not hold the user there.
    const bool startUp = currentUnit == -1;
    characterRecord->characterId = currentUnit;
    if (!startUp && !SaveUnitTracked() && UnitFileTable[currentUnit][0] != '\0') {
        // A unit whose path is no file can never be saved there: its data stays held (and is
        // listed when saving fails at the end), and the editor goes on to the other unit.
        if (!unitFile_.Unsavable() && !readOnly_) return;
        HoldUnsavable(currentUnit);
    } else if (!startUp && allUnitsLoaded_) {
        // The unit being left had no place among the held ones while it was current; it gets one
        // now, so that UnitData can still find it.
        HoldLeftUnit(currentUnit);
    }

    currentName = UpToFirstFullStop(UnitFileTable[index]);
    characterRecord->characterId = index;
    // Must come before the read: ReadUnit takes its row from here, and for a missing file it keeps
    // the record with the ID just set.
    currentUnit = index;
    // A held unit with unsaved edits comes back as the user left it. Otherwise the held copy is
    // dropped and the file read again, which picks up what other programs have written.
    if (!TakeHeldUnit(index)) {
        held_.erase(index);
        ReadUnit(baseDirectory + UnitFileTable[index], startUp);
    }
    UpdateTitle(UnitFileTable[index]);
}

// Saves the current unit under currentName, asking for a name when there is none yet. Cancelling
// that question leaves everything as it was.
void EditorCore::SaveUnit() {
    if (!characterRecord) return;
    std::string name = currentName;
    if (!hasFileName) {
        const auto chosen = hooks_.AskSaveFileName();
        if (!chosen) return;
        // The name is cut at its first full stop because ".Vud" is added below: "a.old.Vud" leads
        // to "a.Vud".
        name = CutFileNameAtFirstFullStop(*chosen);
        currentName = name;
        hasFileName = true;
    }
    const std::string path = ExistingCaseVariant(name + ".Vud");
    // The unit's own file is written only when it changed; any other file always.
    if (currentUnit != -1 && PathIdentity(path) == PathIdentity(unitFile_.path)) {
        SaveUnitTracked();
    } else {
        WriteFile(path, UnitFormat().Write(*characterRecord));
    }
    UpdateTitle(path);
}

// When the current name leads to the unit's own file, the unit goes into the same batch as the
// tables and the held units, so the user gets one set of questions for them together. Under
// another name SaveUnit writes it, and the batch then leaves it out.
bool EditorCore::SaveEverything() {
    if (!characterRecord) return true;
    if (hasFileName && currentUnit != -1) {
        const std::string path = ExistingCaseVariant(currentName + ".Vud");
        if (PathIdentity(path) == PathIdentity(unitFile_.path)) {
            const bool all = SaveAll();
            UpdateTitle(path);
            return all;
        }
    }
    SaveUnit();
    return SaveBatch(/*withUnit=*/false);
}

// Writes the record whether it changed or not. The unit stays tied to its own file; that file's
// tracking is updated only if the chosen name leads to it, which WriteFiles finds out.
void EditorCore::SaveUnitAs() {
    if (!characterRecord) return;
    const auto chosen = hooks_.AskSaveFileName();
    if (!chosen) return;
    currentName = CutFileNameAtFirstFullStop(*chosen);
    WriteFile(ExistingCaseVariant(currentName + ".Vud"), UnitFormat().Write(*characterRecord));
    hasFileName = true;
}

// Resets the tracking of a table's file and reads it. Without a result the caller keeps the
// defaults it has set. A file that is simply missing gives no message, while an unreadable one is
// reported and marked.
std::optional<std::vector<std::uint8_t>> EditorCore::ReadTableFile(TrackedFile& file,
                                                                   const char* name) {
    file = TrackedFile{};
    file.path = ExistingCaseVariant(baseDirectory + name);
    file.stamp = StampOf(file.path);
    CheckPath(file, /*tell=*/true);
    std::string error = file.notAFile;
    std::optional<std::vector<std::uint8_t>> data;
    const bool linkToNothing = file.linkOut && (file.linkOut->missing || !error.empty());
    if (error.empty() && !linkToNothing) data = ReadWholeFile(file.path, &error);
    if (!data && !linkToNothing && (file.stamp.exists || !file.notAFile.empty())) {
        // The table keeps its defaults; the file is replaced only when the user says so (a
        // folder never is).
        hooks_.ShowMessage(WithPath(kUnreadableFileMessage, file.path), ShownText(error));
        if (!file.Unsavable()) file.unreadable = error;
    }
    // A copy, because the caller still has to decode the data.
    if (data) file.onDisk = *data;
    return data;
}

// Leaves the base unset: TakeMenuBase has to follow once the pages are bound, or the table would
// count as changed. The reset comes first, so fields the file does not cover keep their defaults.
void EditorCore::ReadMenu() {
    const RecordFormat<MenuTable>& format = MenuFormat();
    format.Reset(*menuTable);
    if (const auto data = ReadTableFile(menuFile_, format.fixedName())) {
        const ReadReport report = format.Read(*data, *menuTable).report;
        ShowReadReport(menuFile_.path, report, MenuSavingLine(*menuTable));
    }
}

void EditorCore::ReadMua() {
    const RecordFormat<MuaTable>& format = MuaFormat();
    format.Reset(*muaTable);
    // A missing file leaves the defaults, as the older reader finding nothing to read does.
    if (const auto data = ReadTableFile(muaFile_, format.fixedName())) {
        ReadReport report = format.Read(*data, *muaTable).report;
        // Given the same report, so what it finds is shown together with the reader's issues.
        CheckMuaListLengths(*muaTable, report);
        ShowReadReport(muaFile_.path, report, MuaSavingLine());
    }
}

// The file's base follows each reading of the table, while the run base is taken once and then
// stays until Restart.
void EditorCore::TakeMenuBase() {
    menuFile_.base = MenuFormat().Write(*menuTable);
    if (!menuRunBase_) menuRunBase_ = std::make_unique<MenuTable>(*menuTable);
}

void EditorCore::TakeMuaBase() {
    muaFile_.base = MuaFormat().Write(*muaTable);
    if (!muaRunBase_) muaRunBase_ = std::make_unique<MuaTable>(*muaTable);
}

// Keeps a unit's content as first met in this run; later calls for the same unit change nothing.
// Without a record read from a file it is the defaults under the row's ID.
void EditorCore::TakeUnitRunBase(const CharacterRecord* read, std::int32_t index) {
    std::unique_ptr<CharacterRecord>& base = unitRunBases_[index];
    if (base) return;
    base = std::make_unique<CharacterRecord>();
    if (read) {
        *base = *read;
    } else {
        UnitFormat().Reset(*base);
        base->characterId = index;
    }
}

const CharacterRecord* EditorCore::UnitRunBase() const {
    const auto found = unitRunBases_.find(currentUnit);
    return found == unitRunBases_.end() ? nullptr : found->second.get();
}

// Writes the data to bytes and compares them with the bases, so an edit that was undone does not
// count. A tracked file without a base counts as unsaved, for instance a missing unit file not yet
// created.
bool EditorCore::HoldsUnsavedData() const {
    if (!characterRecord) return false;
    const auto unsaved = [](const TrackedFile& file, const std::vector<std::uint8_t>& bytes) {
        return !file.path.empty() && (!file.base || *file.base != bytes);
    };
    for (const auto& [index, unit] : held_) {
        if (HoldsUnsavedUnit(index)) return true;
    }
    return unsaved(menuFile_, MenuFormat().Write(*menuTable)) ||
           unsaved(muaFile_, MuaFormat().Write(*muaTable)) ||
           (currentUnit != -1 && unsaved(unitFile_, UnitFormat().Write(*characterRecord)));
}

void EditorCore::Startup(bool iconsLater) {
    // Blocks that exist are used again, so their addresses stay the same through a Restart.
    if (!characterRecord) characterRecord = std::make_unique<CharacterRecord>();
    if (!menuTable) menuTable = std::make_unique<MenuTable>();
    if (!muaTable) muaTable = std::make_unique<MuaTable>();

    UnitFormat().Reset(*characterRecord);

    baseDirectory = WorkingDirectory();
    backups.SetBaseDirectory(baseDirectory);
    // What a save killed part-way left behind; a minute keeps clear of another editor's save.
    if (!readOnly_) RemoveStaleTemporaries(baseDirectory, std::chrono::minutes(1));

    ReadMenu();
    ReadMua();

    // Relies on currentUnit being -1: with 0 the call would return at once, and with another row
    // it would first save that unit.
    SwitchUnit(0);
    hooks_.BindPages();
    // The pages' binding sets the table counts to their lists: that is what the files start as.
    TakeMenuBase();
    TakeMuaBase();
    if (unitFile_.base) unitFile_.base = UnitFormat().Write(*characterRecord);
    hooks_.ShowFirstSheet();

    iconFileRead_ = false;
    // The caller then has to run ReadIcons and, after it, FinishIcons.
    if (iconsLater) return;
    ReadIcons();
    FinishIcons();
}

// Calls no hooks: the outcome waits in iconReport_ until FinishIcons reports it and hands the
// icons to the pages. The thread count holds for this one read and is set back to 0.
void EditorCore::ReadIcons(int threads) {
    iconPath_ = ExistingCaseVariant(WorkingDirectory() + IconFormat().fixedName());
    spriteGroups.loaderThreads = threads;
    iconReport_ = IconFormat().ReadFile(iconPath_, spriteGroups);
    spriteGroups.loaderThreads = 0;
}

void EditorCore::FinishIcons() {
    const std::string iconName = std::filesystem::path(iconPath_).filename().string();
    iconFileRead_ = iconReport_.opened;
    if (!iconReport_.opened) {
        hooks_.ReportIconFileFailure(iconName, iconReport_.openError);
    } else {
        ShowReadReport(iconPath_, iconReport_, {});
    }
    iconReport_ = ReadReport{};
    // Without a file the list is empty, and the pages must let go of any list they held before.
    hooks_.HandIconsToPages();
}

// Forgets what belongs to the run, then starts again from disk. Unsaved edits are dropped without
// a question. Messages told once per run can appear again, as reported_ is emptied.
void EditorCore::Restart() {
    // Makes Startup's SwitchUnit treat the coming unit as the first, so the old record is not
    // saved on the way.
    currentUnit = -1;
    currentName = UpToFirstFullStop(UnitFileTable[0]);
    hasFileName = false;
    backups.Reset();
    reported_.clear();
    unitRunBases_.clear();
    held_.clear();
    allUnitsLoaded_ = false;
    menuRunBase_.reset();
    muaRunBase_.reset();
    Startup();
}

// Resets the data in memory; no file is touched. The bases stay, so whatever now differs from them
// counts as unsaved and is written by the next save. Returns false when the user cancels.
bool EditorCore::NewData() {
    if (!characterRecord) return false;
    if (!hooks_.Ask(kNewQuestion, kNewAnswer, kCancel)) return false;
    UnitFormat().Reset(*characterRecord);
    MenuFormat().Reset(*menuTable);
    MuaFormat().Reset(*muaTable);
    hooks_.BindPages();
    return true;
}

bool EditorCore::SaveAll() {
    if (!characterRecord) return true;
    return SaveBatch(/*withUnit=*/true);
}

// Gathers the tables, the current unit if wanted, and the edited held units for one SaveFiles
// call, so that they are asked about and committed together.
bool EditorCore::SaveBatch(bool withUnit) {
    std::vector<PendingSave> saves = TablesToSave();
    if (withUnit && currentUnit != -1) saves.push_back(UnitToSave());
    std::vector<PendingSave> held = HeldToSave();
    saves.insert(saves.end(), std::make_move_iterator(held.begin()),
                 std::make_move_iterator(held.end()));
    const bool all = SaveFiles(std::move(saves));
    // Runs after a failed save too, since it looks at each unit's own base to see whether that one
    // was saved.
    HeldSaved();
    return all;
}

// The entry points into the editor's own members instead of copying them, so it has to be used
// before the current unit changes. The record is passed as well, for MergeWithDisk to write the
// merged data into.
EditorCore::PendingSave EditorCore::UnitToSave() {
    // Keeping another program's version reads the unit's file again.
    return {&unitFile_,
            UnitFormat().Write(*characterRecord),
            [this] { ReadUnit(baseDirectory + UnitFileTable[currentUnit], /*startUp=*/false); },
            SchemaBlock::Unit,
            characterRecord.get(),
            currentUnit};
}

// Finds the field an address lies in by trying the three blocks in turn; an address outside them,
// or in no known field, gives an empty result.
BlockField EditorCore::FieldAt(const void* address) const {
    // Compared as integers, because ordering pointers into different objects with < has no
    // specified result.
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto in = [at](const auto* block, SchemaBlock kind) -> BlockField {
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        // The end is exclusive: a block of 100 bytes at 1000 takes the addresses 1000 to 1099.
        if (!block || at < start || at >= start + sizeof(*block)) return {};
        return FieldInBlock(kind, at - start);
    };
    for (const BlockField found :
         {in(characterRecord.get(), SchemaBlock::Unit), in(menuTable.get(), SchemaBlock::Menu),
          in(muaTable.get(), SchemaBlock::Mua)}) {
        if (found.field) return found;
    }
    return {};
}

std::vector<EditorCore::PendingSave> EditorCore::TablesToSave() {
    // Keeping another program's version of a table reads it again and binds the pages to it.
    auto reload = [this](void (EditorCore::*read)(), void (EditorCore::*takeBase)()) {
        return [this, read, takeBase] {
            (this->*read)();
            hooks_.BindPages();
            (this->*takeBase)();
        };
    };
    std::vector<PendingSave> saves;
    saves.push_back({&menuFile_, MenuFormat().Write(*menuTable),
                     reload(&EditorCore::ReadMenu, &EditorCore::TakeMenuBase), SchemaBlock::Menu,
                     menuTable.get()});
    saves.push_back({&muaFile_, MuaFormat().Write(*muaTable),
                     reload(&EditorCore::ReadMua, &EditorCore::TakeMuaBase), SchemaBlock::Mua,
                     muaTable.get()});
    return saves;
}

bool EditorCore::SaveTables() {
    if (!characterRecord) return true;
    return SaveFiles(TablesToSave());
}

// Reads a unit without showing it and without messages. When there is no file to read or its
// version is unknown, the entry comes back without a record, which UnitData later gives as null.
EditorCore::HeldUnit EditorCore::ReadHeldUnit(std::int32_t index) {
    HeldUnit unit;
    if (UnitFileTable[index][0] == '\0') return unit;
    unit.file.path = UnitFilePath(index);
    unit.file.stamp = StampOf(unit.file.path);
    CheckPath(unit.file, /*tell=*/false);
    if (!unit.file.notAFile.empty() || (unit.file.linkOut && unit.file.linkOut->missing))
        return unit;
    auto data = ReadWholeFile(unit.file.path);
    if (!data) return unit;
    const RecordFormat<CharacterRecord>& format = UnitFormat();
    if (!format.Reads(format.ProbeVersion(*data))) {
        unit.file.onDisk = std::move(*data);
        unit.file.unreadable = "unknown version";
        return unit;
    }
    auto record = std::make_unique<CharacterRecord>();
    format.Reset(*record);
    ReadReport report = format.Read(*data, *record).report;
    CheckUnitRow(*record, index, report);
    record->characterId = index;
    unit.file.onDisk = std::move(*data);
    // Written again from the record, not taken from the file's bytes, so an older format or a
    // corrected ID does not count as an edit.
    unit.file.base = format.Write(*record);
    TakeUnitRunBase(record.get(), index);
    // The copy HoldsUnsavedUnit compares with, to find edits made to the record later.
    unit.saved = std::make_unique<CharacterRecord>(*record);
    unit.record = std::move(record);
    return unit;
}

void EditorCore::LoadAllUnits() {
    if (!characterRecord || allUnitsLoaded_) return;
    for (std::int32_t index = 0; index < kCharacterIdCount; ++index) {
        // The current unit is left out because its data is characterRecord; a second copy here
        // would miss the edits made on the pages.
        if (index != currentUnit) held_[index] = ReadHeldUnit(index);
    }
    allUnitsLoaded_ = true;
}

void EditorCore::HoldLeftUnit(std::int32_t index) {
    // The entry starts empty and stays so when the unit has no file name, its file could not be
    // read or no file exists: there is then no content of its own to hold, as the record may still
    // be the previous unit's.
    HeldUnit& unit = held_[index] = HeldUnit{};
    if (UnitFileTable[index][0] == '\0' || !unitFile_.unreadable.empty() ||
        !StampOf(unitFile_.path).exists) {
        return;
    }
    unit.file = unitFile_;
    unit.record = std::make_unique<CharacterRecord>(*characterRecord);
    unit.record->characterId = index;
    // Called after a successful save, so the record as it stands counts as saved.
    unit.saved = std::make_unique<CharacterRecord>(*unit.record);
    TakeUnitRunBase(unit.record.get(), index);
}

// Makes a held unit with unsaved edits the current one, together with its file's tracking. Returns
// false when there are none, and SwitchUnit then reads the file.
bool EditorCore::TakeHeldUnit(std::int32_t index) {
    if (!HoldsUnsavedUnit(index)) return false;
    HeldUnit& unit = held_[index];
    *characterRecord = *unit.record;
    // Moved out before the erase, which destroys the entry that `unit` refers to.
    unitFile_ = std::move(unit.file);
    held_.erase(index);
    hasFileName = true;
    hooks_.RebindUnitPages();
    return true;
}

// Null when the unit is not held or has no record. For the current unit this points to
// characterRecord, whose content becomes another unit's at the next switch.
CharacterRecord* EditorCore::UnitData(std::int32_t index) {
    if (!characterRecord) return nullptr;
    if (index == currentUnit) return characterRecord.get();
    const auto found = held_.find(index);
    return found == held_.end() ? nullptr : found->second.record.get();
}

const TrackedFile* EditorCore::UnitFileOf(std::int32_t index) const {
    if (index == currentUnit) return &unitFile_;
    const auto found = held_.find(index);
    return found == held_.end() || !found->second.record ? nullptr : &found->second.file;
}

const CharacterRecord* EditorCore::UnitData(std::int32_t index) const {
    // The other overload only looks the unit up and changes nothing, so casting const away here
    // has no effect on the object.
    return const_cast<EditorCore*>(this)->UnitData(index);
}

const CharacterRecord* EditorCore::UnitRunBaseOf(std::int32_t index) const {
    const auto found = unitRunBases_.find(index);
    return found == unitRunBases_.end() ? nullptr : found->second.get();
}

bool EditorCore::HoldsUnsavedUnit(std::int32_t index) const {
    const auto found = held_.find(index);
    // `saved` is filled wherever `record` is, so testing the record covers both.
    if (found == held_.end() || !found->second.record) return false;
    return std::memcmp(found->second.record.get(), found->second.saved.get(),
                       sizeof(CharacterRecord)) != 0;
}

// The entries point into held_, so no unit may be erased from it until SaveFiles is done with
// them.
std::vector<EditorCore::PendingSave> EditorCore::HeldToSave() {
    std::vector<PendingSave> saves;
    for (auto& [index, unit] : held_) {
        if (!HoldsUnsavedUnit(index)) continue;
        // A plain copy of the row for the lambda, which runs later, when the loop is over.
        const std::int32_t at = index;
        saves.push_back({&unit.file, UnitFormat().Write(*unit.record),
                         [this, at] {
                             // Keeping another program's version: the unit holds what its file
                             // holds now.
                             held_[at] = ReadHeldUnit(at);
                         },
                         SchemaBlock::Unit, unit.record.get(), at});
    }
    return saves;
}

// Marks as saved each held unit whose base equals its present data. SaveFiles sets the base after
// a write and also when the user refuses to replace a file, so in both cases the unit no longer
// counts as unsaved; after a failed write it still does.
void EditorCore::HeldSaved() {
    for (auto& [index, unit] : held_) {
        if (unit.record && unit.saved && unit.file.base &&
            *unit.file.base == UnitFormat().Write(*unit.record)) {
            *unit.saved = *unit.record;
        }
    }
}

bool EditorCore::SaveHeldUnits() {
    const bool all = SaveFiles(HeldToSave());
    HeldSaved();
    return all;
}

// Keeps the edits of a unit that could not be saved, so that it can be left. Must run before
// SwitchUnit gives characterRecord the new unit's ID and content.
void EditorCore::HoldUnsavable(std::int32_t index) {
    HeldUnit& unit = held_[index] = HeldUnit{};
    unit.file = unitFile_;
    unit.record = std::make_unique<CharacterRecord>(*characterRecord);
    unit.record->characterId = index;
    // What the unit held when it was met, to tell that it holds more now.
    unit.saved = std::make_unique<CharacterRecord>();
    UnitFormat().Reset(*unit.saved);
    // Without a base, the comparison is with the defaults.
    if (unitFile_.base) UnitFormat().Read(*unitFile_.base, *unit.saved);
    // Both copies get the same ID, so it does not count as an edit.
    unit.saved->characterId = index;
}

// Gives a copy of the data a switch to the unit would show, without switching, showing messages or
// changing what the editor holds. It looks in the same order as SwitchUnit: the current record, a
// held unit with unsaved edits, then the file. A missing file is a failure here, whereas ReadUnit
// goes on with the previous content. The reason goes to `why`, which may be null.
std::unique_ptr<CharacterRecord> EditorCore::UnitDataOnSwitch(std::int32_t index,
                                                              std::string* why) const {
    auto fail = [&](std::string reason) -> std::unique_ptr<CharacterRecord> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (!characterRecord || index < 0 || index >= kCharacterIdCount) return fail("no such unit");
    if (index == currentUnit) return std::make_unique<CharacterRecord>(*characterRecord);
    if (HoldsUnsavedUnit(index)) return std::make_unique<CharacterRecord>(*held_.at(index).record);
    if (UnitFileTable[index][0] == '\0') return fail("the unit has no file name");
    const std::string path = UnitFilePath(index);
    if (const auto link = LinkLeavingFolder(path, baseDirectory); link && link->missing)
        return fail(LinkOutText(*link));
    if (const std::string notAFile = NotAFile(path); !notAFile.empty()) return fail(notAFile);
    std::string error;
    const auto data = ReadWholeFile(path, &error);
    if (!data) return fail(error);
    const RecordFormat<CharacterRecord>& format = UnitFormat();
    const std::int32_t version = format.ProbeVersion(*data);
    if (!format.Reads(version)) return fail("unknown version " + std::to_string(version));
    auto record = std::make_unique<CharacterRecord>();
    format.Reset(*record);
    ReadReport report = format.Read(*data, *record).report;
    CheckUnitRow(*record, index, report);
    record->characterId = index;
    return record;
}

}  // namespace vud
