#pragma once
// The editor core: the three data blocks, the icon list, which unit the record belongs to, and
// the operations behind unit switching, Save, Save As, start-up, New and saving everything.
// It knows no window: everything it needs from the user goes through EditorHooks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Backups.h"
#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/SpriteFile.h"

namespace vud {

class EditorHooks {
public:
    virtual ~EditorHooks() = default;
    // A modal message with an OK button (UTF-8 text); detail, when not empty, says why (shown
    // below the message).
    virtual void ShowMessage(const std::string& text, const std::string& detail = {}) = 0;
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
};

// The message texts (UTF-8); %s stands for the path.
inline constexpr char kCannotSaveMessage[] = "\"%s\" 저장이 안돼..";
inline constexpr char kMissingFileMessage[] = "\"%s\" 화일이 없어용.";
inline constexpr char kOlderVersionMessage[] = "한단계 아래버젼";
inline constexpr char kTitleFormat[] = "VudTool - \"%s\"";

// The text before the first '.' of text (all of it without a full stop).
std::string UpToFirstFullStop(const std::string& text);
// A chosen path cut at the first '.' of its file name; the folders keep their full stops.
std::string CutFileNameAtFirstFullStop(const std::string& path);
// Whether two names are the same when ASCII letters are compared without their case.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b);
// The path Save writes for a composed path: an existing file in the same folder whose name
// differs only in ASCII letter case (the exact name first), otherwise the composed path itself.
std::string ExistingCaseVariant(const std::string& composed);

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
    void SaveUnitAs();
    void UpdateTitle(const std::string& text);  // "VudTool - \"%s\""
    void Startup();
    void NewData();
    // True when every file was written.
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

private:
    // The path of a unit file: an existing file whose name differs only in letter case from
    // the composed one is the unit's file.
    std::string UnitFilePath(std::int32_t index) const;
    // Every data file is written through here: the old file is backed up first (once per run);
    // a failure of either is reported with its reason. True when the file was written.
    template <typename Save>
    bool SaveFile(const std::string& path, Save save);
    bool SaveRecordTo(const std::string& path);
    void ReportSaveFailure(const std::string& path, const std::string& reason);
    void ReportMissingFile(const std::string& path);

    EditorHooks& hooks_;
};

}  // namespace vud
