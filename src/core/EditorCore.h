#pragma once
// The editor core: the three data blocks, the icon list, which unit the record belongs to, and
// the operations behind unit switching, Save, Save As, start-up, New and saving everything.
// It knows no window: everything it needs from the user goes through EditorHooks.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Backups.h"
#include "core/FieldSchema.h"
#include "data/CharacterRecord.h"
#include "data/FileIo.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/ReadReport.h"
#include "data/SpriteFile.h"

namespace vud {

class EditorHooks {
public:
    virtual ~EditorHooks() = default;
    // A modal message with an OK button (UTF-8 text); detail, when not empty, says why (shown
    // below the message).
    virtual void ShowMessage(const std::string& text, const std::string& detail = {}) = 0;
    // A modal question with two answers: true for yes, false for no. No is the default: Enter,
    // Escape and closing the box choose it, and so does a window that nobody can answer any
    // more (the end of a session), which tells standard error what it did. detail, when not
    // empty, lists what the question is about (shown below it).
    virtual bool Ask(const std::string& question, const std::string& yes, const std::string& no,
                     const std::string& detail = {}) = 0;
    // The Save file dialog ("VUD 화일 (*.Vud)" and all files); the full path chosen, or nothing
    // when cancelled. Must not change the working directory.
    virtual std::optional<std::string> AskSaveFileName() = 0;
    virtual void SetWindowTitle(const std::string& text) = 0;
    // Bind(characterRecord) on the Common, Grade and Level pages, in this order.
    virtual void RebindUnitPages() = 0;
    // Bind on all eight pages with their blocks, in start-up order. The Magic, Upgrade, Ability
    // and Object Type pages set their table's counts in muaTable here (67, 148, 18, 112).
    virtual void BindPages() = 0;
    // Shows the tab strip's first sheet.
    virtual void ShowFirstSheet() = 0;
    // Gives the icon list to the Grade and Button pages.
    virtual void HandIconsToPages() = 0;
    // The icon file could not be opened; the editor runs on without icons (HandIconsToPages is
    // not called).
    virtual void ReportIconFileFailure(const std::string& path, const std::string& reason) = 0;

    // One field that both the editor and another program changed since the file was read.
    struct Conflict {
        std::string file;    // the file's name
        std::string record;  // "grade 2", "button 5", an entry's name; empty for the unit's own
        std::string field;   // the field as its page names it, or as the dump does
        std::string base, mine, theirs;
        bool takeTheirs = false;  // the answer; the editor's value (mine) by default
    };
    // Asks which value each conflicting field keeps; the editor's value when nobody can answer
    // (the end of a session: then standard error lists them).
    virtual void ResolveConflicts(std::vector<Conflict>& conflicts) { (void)conflicts; }
    // The editor's data is about to change outside the pages (a merge with another program's
    // changes to these units, or to the two tables); ended by EndDataChange: one step of the
    // edit history.
    virtual void BeginDataChange(const std::string& name, const std::vector<std::int32_t>& units) {
        (void)name;
        (void)units;
    }
    virtual void EndDataChange() {}
};

// The message texts (UTF-8); %s stands for the path.
inline constexpr char kCannotSaveMessage[] = "\"%s\" 저장이 안돼..";
inline constexpr char kMissingFileMessage[] = "\"%s\" 화일이 없어용.";
inline constexpr char kOlderVersionMessage[] = "한단계 아래버젼";
inline constexpr char kTitleFormat[] = "VudTool - \"%s\"";
inline constexpr char kUnreadableFileMessage[] = "\"%s\" 화일을 읽을 수 없어요.";
inline constexpr char kReadProblemsMessage[] = "\"%s\" 화일에 문제가 있어요.";
inline constexpr char kReplaceUnreadableQuestion[] =
    "\"%s\" 화일은 읽을 수 없는 화일이에요.\n지금 보이는 데이터로 바꿀까요?";
inline constexpr char kReplace[] = "바꾸기";
inline constexpr char kKeepFile[] = "그대로 두기";
inline constexpr char kChangedOnDiskQuestion[] =
    "\"%s\" 화일이 읽은 뒤에 다른 프로그램에서 바뀌었어요.\n"
    "이 편집기의 데이터로 덮어쓸까요? 그대로 두면 바뀐 화일을 다시 읽어요.";
inline constexpr char kOverwrite[] = "덮어쓰기";
inline constexpr char kNoBackupQuestion[] =
    "\"%s\" 화일의 백업을 만들 수 없어요.\n"
    "백업 없이 저장할까요? 이번 실행에서는 더 이상 백업을 만들지 않아요.";
inline constexpr char kSaveWithoutBackup[] = "백업 없이 저장";
inline constexpr char kCancel[] = "취소";
inline constexpr char kLinkOutMessage[] =
    "\"%s\" 화일은 폴더 밖이나 없는 곳을 가리키는 링크예요. 저장하기 전에 물어볼게요.";
inline constexpr char kReplaceLinkQuestion[] =
    "\"%s\" 화일은 폴더 밖이나 없는 곳을 가리키는 링크예요.\n"
    "링크를 이 폴더 안의 보통 화일로 바꿔서 지금 보이는 데이터를 저장할까요? "
    "링크가 가리키는 화일에는 쓰지 않아요.";
// For several files at once; %d stands for their number, the detail lists them.
inline constexpr char kReplaceFilesQuestion[] =
    "읽을 수 없거나 폴더 밖이나 없는 곳을 가리키는 화일이 %d개 있어요.\n"
    "지금 보이는 데이터로 바꿀까요? 링크는 이 폴더 안의 보통 화일로 바뀌고, 링크가 가리키는 "
    "화일에는 쓰지 않아요.";
inline constexpr char kChangedOnDiskFilesQuestion[] =
    "화일 %d개가 읽은 뒤에 다른 프로그램에서 바뀌었어요.\n"
    "이 편집기의 데이터로 모두 덮어쓸까요? 그대로 두면 바뀐 화일들을 다시 읽어요.";
inline constexpr char kNoBackupFilesQuestion[] =
    "화일 %d개의 백업을 만들 수 없어요.\n"
    "백업 없이 저장할까요? 이번 실행에서는 더 이상 백업을 만들지 않아요.";
inline constexpr char kCannotSaveFilesMessage[] = "화일 %d개를 저장하지 못했어요.";
inline constexpr char kMergedMessage[] =
    "다른 프로그램에서 바꾼 내용과 합쳐서 저장했어요. 화일에서 가져온 값이에요:";
inline constexpr char kNewQuestion[] =
    "모든 데이터를 새로 만들까요? 저장하지 않은 변경은 사라집니다.";
inline constexpr char kNewAnswer[] = "새로 만들기";

// The text before the first '.' of text (all of it without a full stop).
std::string UpToFirstFullStop(const std::string& text);
// A chosen path cut at the first '.' of its file name; the folders keep their full stops.
std::string CutFileNameAtFirstFullStop(const std::string& path);
// Whether two names are the same when ASCII letters are compared without their case.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b);
// The path Save writes for a composed path: an existing file in the same folder whose name
// differs only in ASCII letter case (the exact name first), otherwise the composed path itself.
std::string ExistingCaseVariant(const std::string& composed);

// One data file as this run knows it: how it stood on disk when the editor last read or wrote
// it, and the data the editor started from for it, in the file's form. A file is written only
// when the data differs from that base.
struct TrackedFile {
    std::string path;
    FileStamp stamp;                   // on disk, when last read or written
    std::vector<std::uint8_t> onDisk;  // its bytes then; empty when it did not exist
    // None: written whatever it holds (a unit copied into a unit that had no file).
    std::optional<std::vector<std::uint8_t>> base;
    // Why the existing file could not be read; it is replaced only when the user says so.
    std::string unreadable;
    // A symbolic link out of the data folder or to nothing: where it leads. Reading follows it;
    // saving replaces the link with a file of the folder, and only when the user says so.
    std::optional<LinkOut> linkOut;
    // What stands at the path (through links) when it is no file, such as a folder: nothing is
    // read there, and nothing can be saved there unless it is a link to be replaced.
    std::string notAFile;
    // Nothing can ever be saved at the path: no file stands there, nor a link to replace.
    bool Unsavable() const { return !notAFile.empty() && !linkOut; }

    // Whether something else created or changed the file since (a removed file has lost nothing
    // to a new write and does not count).
    bool ChangedOnDisk() const;
    // The file now holds bytes, written by the editor.
    void Written(std::vector<std::uint8_t> bytes);
};

class EditorCore {
public:
    explicit EditorCore(EditorHooks& hooks);
    ~EditorCore();
    EditorCore(const EditorCore&) = delete;
    EditorCore& operator=(const EditorCore&) = delete;

    // Indices outside 0..111 are ignored. When the current unit cannot be saved, the switch does
    // not happen: the record keeps the current unit, its ID and its edits.
    void SwitchUnit(std::int32_t index);
    void SaveUnit();
    // Save: the current unit as SaveUnit saves it, and every other file that changed, with one
    // question or message for all of them where one is needed.
    bool SaveEverything();
    void SaveUnitAs();
    void UpdateTitle(const std::string& text);  // "VudTool - \"%s\""
    // Reads the data files and binds the pages; the icon file too, unless iconsLater: then
    // ReadIcons (on any thread, while nothing else touches spriteGroups; before or during
    // Startup) and FinishIcons (on this thread, after Startup) complete the start-up.
    void Startup(bool iconsLater = false);
    // Reads the icon file of the working directory into spriteGroups, telling nobody; on
    // `threads` threads (0: as many as the machine has cores, up to four).
    void ReadIcons(int threads = 0);
    // Says what reading the icon file met, as start-up does, and hands the icons to the pages.
    void FinishIcons();
    // Start-up again in the working directory as it is now (another data folder): the run's state
    // (current unit, names, backups, reports told) starts afresh.
    void Restart();
    // Asks first; true when everything was reset.
    bool NewData();
    // The menu file and the magic file, each when it changed. True when nothing is left unsaved
    // that the user wanted saved.
    bool SaveTables();
    // The two tables, then the current unit's file.
    bool SaveAll();

    // Blocks: allocated by Startup, never moved afterwards.
    std::unique_ptr<CharacterRecord> characterRecord;
    std::unique_ptr<MenuTable> menuTable;
    std::unique_ptr<MuaTable> muaTable;
    SpriteGroupList spriteGroups;

    std::string baseDirectory;  // working directory at start-up, followed by '/'
    std::int32_t currentUnit = -1;
    std::string currentName;  // initialised to table row 0 up to its first '.'
    bool hasFileName = false;
    // Copies of the files this run replaces; kept in the base directory from start-up on.
    RunBackups backups;

    // The files as this run knows them (paths empty until start-up).
    const TrackedFile& unitFile() const { return unitFile_; }
    const TrackedFile& menuFile() const { return menuFile_; }
    const TrackedFile& muaFile() const { return muaFile_; }
    // The file of a unit the editor holds data of (the current one, or one held after loading
    // every unit); null for another.
    const TrackedFile* UnitFileOf(std::int32_t index) const;
    // Whether every unit's file has been read (LoadAllUnits).
    bool AllUnitsLoaded() const { return allUnitsLoaded_; }
    // Whether the icon file was read at start-up (spriteGroups then holds its icons).
    bool IconFileRead() const { return iconFileRead_; }

    // What each file held when this run first read it, as a block: the current unit's file (the
    // defaults, under the unit's ID, for a file that was not there or could not be read) and the
    // two tables' (once the pages were bound to them). Null before start-up.
    const CharacterRecord* UnitRunBase() const;
    const MenuTable* MenuRunBase() const { return menuRunBase_.get(); }
    const MuaTable* MuaRunBase() const { return muaRunBase_.get(); }
    // Whether the current unit or one of the tables holds data its file does not have yet (what
    // the next save would write).
    bool HoldsUnsavedData() const;

    // The data the unit would have if it were made current now, for taking an edit back onto
    // it: its data when the editor holds it, otherwise what its file holds. Null, with why,
    // when the file is missing, cannot be read or is no file: the unit has no data of its own.
    std::unique_ptr<CharacterRecord> UnitDataOnSwitch(std::int32_t index, std::string* why) const;
    // The path of the unit's file.
    std::string UnitPathOf(std::int32_t index) const { return UnitFilePath(index); }

    // The field of the tables that lies at an address of the three blocks, and its record's
    // index; no field elsewhere.
    BlockField FieldAt(const void* address) const;

    // A read-only editor writes nothing at all (no save, no backup, no clean-up): another editor
    // holds the folder. Changes made stay in memory, a unit's while it is left too.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }

    // Stands for POSIX write() in every save and backup (a test's failing disk).
    void SetWriteFunction(WriteFunction write) { write_ = std::move(write); }
    // Stands for rename(2) when the saved files are put in place (a test's failing folder).
    void SetRenameFunction(std::function<int(const char*, const char*)> rename) {
        rename_ = std::move(rename);
    }

    // Every unit at once, for the data tables. LoadAllUnits reads, once per data folder, the file
    // of every unit but the current one, quietly: a unit whose file is missing or cannot be read
    // has no data. From then on the editor holds every unit: a unit left by a switch keeps its
    // data here, a unit changed while it is not current is written by SaveAll (only when its
    // bytes change), and switching to a changed unit takes its data as held instead of its file.
    void LoadAllUnits();
    // The unit's data: the record for the current unit, its held data for another; null when it
    // has none (or the units are not loaded).
    CharacterRecord* UnitData(std::int32_t index);
    const CharacterRecord* UnitData(std::int32_t index) const;
    // What the unit's file held when this run first read it; null when it was never read.
    const CharacterRecord* UnitRunBaseOf(std::int32_t index) const;
    // Whether a unit other than the current one holds data its file does not have yet.
    bool HoldsUnsavedUnit(std::int32_t index) const;
    // The units other than the current one, each when it changed. True when nothing is left
    // unsaved that the user wanted saved.
    bool SaveHeldUnits();

private:
    // A unit other than the current one, as the data tables hold it.
    struct HeldUnit {
        TrackedFile file;
        std::unique_ptr<CharacterRecord> record;  // null: no data
        std::unique_ptr<CharacterRecord> saved;   // the record as its file holds it
    };
    // Reads a unit's file without a word to the user.
    HeldUnit ReadHeldUnit(std::int32_t index);
    // The unit just left by a switch (saved) stays held with its data.
    void HoldLeftUnit(std::int32_t index);
    // Makes a held unit that has changed the current one; false when it is not held changed.
    bool TakeHeldUnit(std::int32_t index);

    // The path of a unit file: an existing file whose name differs only in letter case from
    // the composed one is the unit's file.
    std::string UnitFilePath(std::int32_t index) const;
    // Reads the current unit's file over the record, reset first, and re-binds the unit pages.
    // A file that is missing or cannot be read leaves the record as it is. startUp: the record
    // holds the defaults, which are then the base of a missing file.
    void ReadUnit(const std::string& composed, bool startUp);
    // Reads a table file's bytes and notes how it stands; nothing when it cannot be read (an
    // existing file that cannot be read is said so, and marked to be replaced only on request).
    std::optional<std::vector<std::uint8_t>> ReadTableFile(TrackedFile& file, const char* name);
    // Each table reset, then read from its file.
    void ReadMenu();
    void ReadMua();
    // The bases of the two tables: their data once the pages have been bound to it.
    void TakeMenuBase();
    void TakeMuaBase();
    // The current unit's run base, the first time this run reads its file: the record read, or
    // the defaults (null).
    void TakeUnitRunBase(const CharacterRecord* read, std::int32_t index);
    // A tracked file to save with the data it is to hold; keeping another program's version
    // reads it again with reload.
    struct PendingSave {
        TrackedFile* file;
        std::vector<std::uint8_t> bytes;
        std::function<void()> reload;
        // The editor's block the file holds, to merge another program's changes into.
        SchemaBlock kind = SchemaBlock::Unit;
        void* live = nullptr;
        std::int32_t unit = -1;  // the unit's row, for a unit file
    };
    // Saving over files another program changed: each merged field by field with the editor's
    // data against what the editor read (core/RecordMerge.h). The fields changed on one side
    // only are taken; conflicts go to the user (ResolveConflicts; the editor's value by default).
    // The files as they were on disk go into the backups first. The merged data is taken into
    // the editor as one data change, and the saves then write it. The files that cannot be
    // merged (unreadable now) are returned for the old question.
    std::vector<std::size_t> MergeWithDisk(std::vector<PendingSave>& saves,
                                           const std::vector<std::size_t>& changed);
    // Saves the tracked files whose data differs from their base. Asks once for all files that
    // could not be read or are links out of the folder (kept when the user says no), and once for
    // all that changed on disk since (kept and read again). True when nothing is left unsaved
    // that the user wanted saved.
    bool SaveFiles(std::vector<PendingSave> saves);
    // The two tables, the current unit's file (withUnit) and the held units that changed, as
    // one batch of saves.
    bool SaveBatch(bool withUnit);
    PendingSave UnitToSave();
    // The saves of the two tables, and of the held units that changed.
    std::vector<PendingSave> TablesToSave();
    std::vector<PendingSave> HeldToSave();
    // The held units whose files now hold their data count as saved.
    void HeldSaved();
    bool SaveUnitTracked();
    // A file to write, and whether a link at its path is to be replaced rather than followed.
    struct FileWrite {
        std::string path;
        std::vector<std::uint8_t> bytes;
        bool replaceLink = false;
        // A file the user named (Save, Save As) stays in its own folder; data files stay in the
        // data folder.
        bool ownFolder = false;
        // Why it cannot be written at all (a folder stands there); it is then left out of the
        // others' all-or-nothing write.
        std::string cannot;
    };
    // Every data file is written through here: each old file is backed up first (once per run,
    // or not at all once the user chose to save without: one question for every file whose copy
    // cannot be made), then written; one message lists the files that could not be written.
    // The tracked files written take their new bytes. Says which were written.
    std::vector<bool> WriteFiles(const std::vector<FileWrite>& writes);
    bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
    void ReportSaveFailure(const std::string& path, const std::string& reason);
    // How the path of a data file stands, told to the user when it is a link out of the folder
    // (tell): the file's linkOut and notAFile.
    void CheckPath(TrackedFile& file, bool tell);
    // A unit whose path is no file cannot be saved; when it is left, its data stays held.
    void HoldUnsavable(std::int32_t index);
    void ReportMissingFile(const std::string& path);
    // Once per file and run: what the reader worked around, and what saving will write.
    void ShowReadReport(const std::string& path, const ReadReport& report,
                        const std::string& savingLine);

    EditorHooks& hooks_;
    TrackedFile unitFile_, menuFile_, muaFile_;
    // Files whose read report has been shown; "link:" and "folder:" before the files told as a
    // link out of the folder or as a folder.
    std::set<std::string> reported_;
    std::map<std::int32_t, std::unique_ptr<CharacterRecord>> unitRunBases_;
    std::unique_ptr<MenuTable> menuRunBase_;
    std::unique_ptr<MuaTable> muaRunBase_;
    std::map<std::int32_t, HeldUnit> held_;
    bool allUnitsLoaded_ = false;
    bool readOnly_ = false;
    bool iconFileRead_ = false;
    WriteFunction write_;
    std::function<int(const char*, const char*)> rename_;
    std::string iconPath_;   // the icon file read by ReadIcons
    ReadReport iconReport_;  // what reading it met
};

}  // namespace vud
