// vudcli does not write into a folder an editor has open (its lock names it): import, build and
// demo refuse, name the editor and write nothing; --force writes anyway.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Cli.h"
#include "cli/DemoFolder.h"
#include "core/FolderLock.h"
#include "core/GameNames.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the writing commands against a demo folder whose lock the test itself holds, all inside one
// process through cli::RunCli. The steps share that folder, so their order counts: the refusals
// are compared with a snapshot taken before the forced import changes it, and the lock is given up
// last.
struct CliRun {
    int code;
    std::string out, err;
};

CliRun Vudcli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(LockedFolder, WritingCommandsRefuseAFolderAnEditorHasOpenUnlessForced) {
    TempDir work;
    const fs::path demo = work / "demo";
    fs::copy(DemoDir(), demo, fs::copy_options::recursive);
    FolderLock editor;
    ASSERT_TRUE(editor.Join(demo));
    // The text stops after the process number, so whatever follows it in the message is left open.
    // The number is the test's own, since the lock's holder and the command run in one process.
    const std::string locked =
        "vudcli: " + demo.string() + " is open in VudTool (process " + std::to_string(::getpid());

    std::ofstream(work / "in.tsv") << "file\tload\n" << UnitFileTable[0] << "\t99\n";
    const FolderSnapshot before = SnapshotOf(demo);
    const CliRun import = Vudcli({"import", (work / "in.tsv").string(), demo.string()});
    EXPECT_EQ(import.code, 2);
    EXPECT_THAT(import.err, HasSubstr(locked));
    EXPECT_THAT(import.err, HasSubstr("close it first or add --force"));
    EXPECT_EQ(SnapshotOf(demo), before);
    // Exit 1 reports a difference, here load becoming 99, so the dry run got past the lock and
    // compared the table.
    EXPECT_EQ(Vudcli({"import", (work / "in.tsv").string(), demo.string(), "--dry-run"}).code, 1)
        << "a dry run writes nothing and may run";

    const CliRun dumped = Vudcli({"dump", (demo / UnitFileTable[0]).string()});
    std::ofstream(work / "unit.json") << dumped.out;
    // Extra.vud does not exist yet, so the lock is found through its folder.
    const CliRun build =
        Vudcli({"build", (work / "unit.json").string(), (demo / "Extra.vud").string()});
    EXPECT_EQ(build.code, 2);
    EXPECT_THAT(build.err, HasSubstr(locked));
    const CliRun demoRun = Vudcli({"demo", demo.string()});
    EXPECT_EQ(demoRun.code, 2);
    EXPECT_EQ(SnapshotOf(demo), before);

    const CliRun forced = Vudcli({"import", (work / "in.tsv").string(), demo.string(), "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_NE(SnapshotOf(demo), before);

    editor.Leave();
    // The same build without --force now succeeds, which ties the earlier refusal to the lock.
    EXPECT_EQ(Vudcli({"build", (work / "unit.json").string(), (demo / "Extra.vud").string()}).code,
              0);
}

}  // namespace
}  // namespace vud::test
