#pragma once
// Shared pieces of the editor core tests: a recording fake of the window side and a fixture that
// runs every test in a fresh temporary folder as the working directory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/EditorCore.h"
#include "data/FileFormat.h"
#include "data/UnitFile.h"
#include "support/TableCounts.h"
#include "support/TempDir.h"

namespace vud::test {

namespace fs = std::filesystem;

// Records every hook call as one line of text, in call order.
class FakeHooks : public EditorHooks {
public:
    std::vector<std::string> events;
    std::deque<std::optional<std::string>> saveAnswers;  // what the Save dialog returns, in turn
    int saveDialogs = 0;
    EditorCore* core = nullptr;
    std::function<void(const std::string&)> onMessage;  // runs inside ShowMessage

    std::vector<std::string> details;     // the detail of every message, empty when it had none
    std::deque<bool> answers;             // what the questions get, in turn; no when empty
    std::vector<std::string> askDetails;  // the detail of every question

    bool Ask(const std::string& question, const std::string& yes, const std::string& no,
             const std::string& detail = {}) override {
        events.push_back("ask: " + question + " [" + yes + " | " + no + "]");
        askDetails.push_back(detail);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void ShowMessage(const std::string& text, const std::string& detail = {}) override {
        events.push_back("message: " + text);
        details.push_back(detail);
        if (onMessage) onMessage(text);
    }
    std::optional<std::string> AskSaveFileName() override {
        ++saveDialogs;
        events.push_back("ask");
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unexpected Save dialog";
            return std::nullopt;
        }
        auto answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    void SetWindowTitle(const std::string& text) override { events.push_back("title: " + text); }
    void RebindUnitPages() override { events.push_back("rebind unit pages"); }
    // The real pages' Bind sets the table counts to the lengths of their ID lists; a fake that
    // did not would leave the counts of a reset table (1, 1, 1, 0) for SaveAll to write.
    void BindPages() override {
        events.push_back("bind pages");
        if (core && core->muaTable) {
            test::SetPageCounts(*core->muaTable);
        }
    }
    void ShowFirstSheet() override { events.push_back("show first sheet"); }
    std::vector<Conflict> conflicts;    // the last conflicts asked about
    std::vector<bool> conflictChoices;  // theirs for each, in turn; mine when not given
    void ResolveConflicts(std::vector<Conflict>& asked) override {
        events.push_back("resolve " + std::to_string(asked.size()) + " conflicts");
        for (std::size_t i = 0; i < asked.size() && i < conflictChoices.size(); ++i)
            asked[i].takeTheirs = conflictChoices[i];
        conflicts = asked;
    }
    void HandIconsToPages() override { events.push_back("hand icons"); }
    void ReportIconFileFailure(const std::string& path, const std::string&) override {
        events.push_back("icon file failure: " + path);
    }
};

inline std::string Title(const std::string& text) {
    return "title: VudTool - \"" + text + "\"";
}
inline std::string Missing(const std::string& path) {
    return "message: \"" + path + "\" 화일이 없어용.";
}
inline std::string CannotSave(const std::string& path) {
    return "message: \"" + path + "\" 저장이 안돼..";
}

using test::ReadBytes;
using test::WriteBytes;

// A reset record with the given name and ID.
inline CharacterRecord Unit(const char* name, std::int32_t id = 0) {
    CharacterRecord record;
    InitCharacterRecord(record);
    record.characterId = id;
    std::snprintf(record.characterName, sizeof record.characterName, "%s", name);
    return record;
}

// The version 5 image of a record with one grade, one level and one entry per list, made from
// its version 6 image: no load and farm number, single attack and armour values per grade.
inline std::vector<std::uint8_t> OldUnitImage(const CharacterRecord& record) {
    const auto v6 = EncodeUnitFile(record);
    auto part = [&](std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(v6.begin() + static_cast<std::ptrdiff_t>(from),
                                         v6.begin() + static_cast<std::ptrdiff_t>(to));
    };
    std::vector<std::uint8_t> v5 = part(0, 172);
    v5[32] = 5;
    auto append = [&](std::size_t from, std::size_t to) {
        auto p = part(from, to);
        v5.insert(v5.end(), p.begin(), p.end());
    };
    append(180, 244);            // reserved
    const std::size_t g = 244;   // the one grade
    append(g, g + 136);          // texts and the first ten values
    append(g + 136, g + 140);    // groundAttackPoint[0]
    append(g + 152, g + 156);    // flyAttackPoint[0]
    append(g + 168, g + 192);    // delays and ranges
    append(g + 192, g + 196);    // armorClass[0]
    append(g + 208, g + 396);    // the rest of the grade
    append(g + 396, v6.size());  // level and the two lists
    return v5;
}

inline void WriteUnit(const fs::path& path, const CharacterRecord& record) {
    WriteBytes(path, EncodeUnitFile(record));
}

inline CharacterRecord ReadUnit(const fs::path& path) {
    CharacterRecord record;
    InitCharacterRecord(record);
    EXPECT_TRUE(UnitFormat().ReadFile(path, record).report.opened) << path;
    return record;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::current_path();  // as the working directory reports it
        base_ = dir_.string() + "/";
        hooks_.core = &core_;
    }

    // Start-up, then forget what it told the window side.
    void StartAndClear() {
        core_.Startup();
        hooks_.events.clear();
    }

    TempDir folder_{/*enter=*/true};  // the working directory while the test runs
    fs::path dir_;
    std::string base_;
    FakeHooks hooks_;
    EditorCore core_{hooks_};
};

}  // namespace vud::test
