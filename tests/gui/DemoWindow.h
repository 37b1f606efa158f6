#pragma once
// The editor's window on a `vudcli demo` folder, for tests that need a whole game's data.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "GuiTestSupport.h"
#include "app/VudToolDlg.h"
#include "cli/Cli.h"
#include "core/GameNames.h"

namespace vud::test {

// The row of the unit file table that names the file.
inline std::int32_t UnitNamed(const char* file) {
    for (std::int32_t u = 0; u < kCharacterIdCount; ++u) {
        if (std::string(UnitFileTable[u]) == file) return u;
    }
    ADD_FAILURE() << file;
    return -1;
}

// Writes the demo into work/demo, changes it with `plant` when given, makes it the working
// directory, and shows the window on it, active.
inline std::unique_ptr<CVudToolDlg> OpenDemoWindow(
    const TempDir& work, UserPrompts& prompts,
    const std::function<void(const std::filesystem::path&)>& plant = {}) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli({"demo", (work / "demo").string()}, out, err), 0) << err.str();
    if (plant) plant(work / "demo");
    std::filesystem::current_path(work / "demo");
    auto dlg = std::make_unique<CVudToolDlg>(prompts);
    dlg->OnInitDialog();
    dlg->WaitForIcons();
    dlg->show();
    dlg->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    return dlg;
}

}  // namespace vud::test
