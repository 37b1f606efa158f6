// The editor's problems list and `vudcli lint` apply one rule set: on every planted folder the
// data the editor core holds (every unit loaded, as the list checks it) has the findings lint
// prints for the files. The window's own part, the list and the title's count, is tested on the
// window with a few of these folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "cli/DemoFolder.h"
#include "core/CoreTestSupport.h"
#include "core/DataRules.h"
#include "support/PlantedProblems.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;

TEST(HeldProblems, TheEditorsDataAndLintHaveTheSameFindingsOnEachPlantedFolder) {
    const int icons = IconCountIn(DemoDir());
    for (const PlantedProblem& c : PlantedDataProblems(icons)) {
        SCOPED_TRACE(c.why);
        TempDir work(/*enter=*/true);
        fs::copy(DemoDir(), work.path(), fs::copy_options::recursive);
        c.plant(work.path());

        std::ostringstream out, err;
        cli::RunCli({"lint", work.path().string()}, out, err);
        Lines lint;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) lint.push_back(line);
        EXPECT_EQ(lint, c.lines);

        FakeHooks hooks;
        EditorCore core(hooks);
        hooks.core = &core;
        core.Startup();
        core.LoadAllUnits();
        Lines held;
        for (const Problem& p : CheckHeldData(core)) held.push_back(p.Line());
        EXPECT_EQ(held, c.lines);
    }
}

}  // namespace
}  // namespace vud::test
