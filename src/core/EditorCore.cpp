#include "core/EditorCore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/GameNames.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/UnitFile.h"

namespace vud {
namespace {

std::string WithPath(const char* format, const std::string& path) {
    std::string text = format;
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string UpToFirstFullStop(const std::string& text) {
    return text.substr(0, text.find('.'));
}

std::string CutFileNameAtFirstFullStop(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.find('.', nameStart);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string ExistingCaseVariant(const std::string& composed) {
    const auto slash = composed.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string{} : composed.substr(0, slash + 1);
    const std::string name = composed.substr(folder.size());
    if (name.empty()) return composed;

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return composed;
    std::vector<std::string> matches;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        std::error_code typeError;
        if (EqualIgnoringAsciiCase(entry, name) && !it->is_directory(typeError)) {
            matches.push_back(entry);
        }
    }
    if (matches.empty() || std::find(matches.begin(), matches.end(), name) != matches.end()) {
        return composed;
    }
    return folder + *std::min_element(matches.begin(), matches.end());
}

EditorCore::EditorCore(EditorHooks& hooks)
    : currentName(UpToFirstFullStop(UnitFileTable[0])), hooks_(hooks) {}

EditorCore::~EditorCore() = default;

void EditorCore::ReportSaveFailure(const std::string& path, const std::string& reason) {
    hooks_.ShowMessage(WithPath(kCannotSaveMessage, path), reason);
}

void EditorCore::ReportMissingFile(const std::string& path) {
    hooks_.ShowMessage(WithPath(kMissingFileMessage, path));
}

template <typename Save>
bool EditorCore::SaveFile(const std::string& path, Save save) {
    std::string reason;
    if (!backups.BeforeReplacing(path, &reason)) {
        ReportSaveFailure(path, reason);
        return false;
    }
    const SaveResult result = save(path);
    if (!result) ReportSaveFailure(path, result.error);
    return result.ok;
}

bool EditorCore::SaveRecordTo(const std::string& path) {
    return SaveFile(path,
                    [this](const std::string& p) { return SaveUnitFile(p, *characterRecord); });
}

std::string EditorCore::UnitFilePath(std::int32_t index) const {
    return ExistingCaseVariant(baseDirectory + UnitFileTable[index]);
}

void EditorCore::UpdateTitle(const std::string& text) {
    hooks_.SetWindowTitle(WithPath(kTitleFormat, text));
}

void EditorCore::SwitchUnit(std::int32_t index) {
    if (!characterRecord || index < 0 || index >= kCharacterIdCount) return;
    if (index == currentUnit) return;

    // The record may already carry the new ID; it is saved under its own unit's ID. When that
    // save fails the switch stops here, so the edits are not lost; a unit without a file name
    // (an empty table row) can never be saved and does not hold the user there.
    characterRecord->characterId = currentUnit;
    if (currentUnit != -1 && !SaveRecordTo(UnitFilePath(currentUnit)) &&
        UnitFileTable[currentUnit][0] != '\0') {
        return;
    }

    currentName = UpToFirstFullStop(UnitFileTable[index]);
    characterRecord->characterId = index;
    const std::string composed = baseDirectory + UnitFileTable[index];
    const std::string path = UnitFilePath(index);
    currentUnit = index;

    const UnitFileRead file =
        ReadUnitFile(path, *characterRecord, [this] { hooks_.ShowMessage(kOlderVersionMessage); });
    if (!file.read) {
        // Missing, unreadable or of an unknown version: the record keeps the previous unit's
        // content under the new ID, and the next save creates the new unit's file from it.
        ReportMissingFile(composed);
        UpdateTitle(UnitFileTable[index]);
        return;
    }
    hasFileName = true;
    hooks_.RebindUnitPages();
    UpdateTitle(UnitFileTable[index]);
}

void EditorCore::SaveUnit() {
    if (!characterRecord) return;
    std::string name = currentName;
    if (!hasFileName) {
        const auto chosen = hooks_.AskSaveFileName();
        if (!chosen) return;
        name = CutFileNameAtFirstFullStop(*chosen);
        currentName = name;
        hasFileName = true;
    }
    const std::string path = ExistingCaseVariant(name + ".Vud");
    SaveRecordTo(path);
    UpdateTitle(path);
}

void EditorCore::SaveUnitAs() {
    if (!characterRecord) return;
    const auto chosen = hooks_.AskSaveFileName();
    if (!chosen) return;
    currentName = CutFileNameAtFirstFullStop(*chosen);
    SaveRecordTo(ExistingCaseVariant(currentName + ".Vud"));
    hasFileName = true;
}

void EditorCore::Startup() {
    if (!characterRecord) characterRecord = std::make_unique<CharacterRecord>();
    if (!menuTable) menuTable = std::make_unique<MenuTable>();
    if (!muaTable) muaTable = std::make_unique<MuaTable>();

    InitCharacterRecord(*characterRecord);
    InitMenuTable(*menuTable);
    InitMuaTable(*muaTable);

    LoadMenuFile(kMenuFileName, *menuTable);
    // A missing file goes to the older reader too, which finds nothing to read.
    if (ReadFileVersion(kMuaFileName) == kMuaFileVersion) {
        LoadMuaFile(kMuaFileName, *muaTable);
    } else {
        LoadOldMuaFile(kMuaFileName, *muaTable);
    }

    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    baseDirectory = ec ? std::string{} : cwd.string();
    if (!baseDirectory.empty() && baseDirectory.back() != '/') baseDirectory += '/';
    backups.SetBaseDirectory(baseDirectory);

    SwitchUnit(0);
    hooks_.BindPages();
    hooks_.ShowFirstSheet();

    const ReadReport icons = spriteGroups.LoadSpriteFile(kSpriteFileName);
    if (!icons.opened) {
        hooks_.ReportIconFileFailure(kSpriteFileName, icons.openError);
        return;
    }
    hooks_.HandIconsToPages();
}

void EditorCore::NewData() {
    if (!characterRecord) return;
    InitCharacterRecord(*characterRecord);
    InitMenuTable(*menuTable);
    InitMuaTable(*muaTable);
    hooks_.BindPages();
}

bool EditorCore::SaveAll() {
    if (!characterRecord) return true;
    bool all = SaveFile(kMenuFileName,
                        [this](const std::string& path) { return SaveMenuFile(path, *menuTable); });
    all &= SaveFile(baseDirectory + kMuaFileName,
                    [this](const std::string& path) { return SaveMuaFile(path, *muaTable); });
    if (currentUnit != -1) all &= SaveRecordTo(UnitFilePath(currentUnit));
    return all;
}

}  // namespace vud
