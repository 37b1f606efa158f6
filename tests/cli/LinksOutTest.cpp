// vudcli never writes through a symbolic link that leads out of the folder it writes into, or to
// nothing: import, build and demo refuse, name the link, and write nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/DemoFolder.h"
#include "core/GameNames.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct CliRun {
    int code;
    std::string out, err;
};

CliRun Vudcli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

class LinksOut : public ::testing::Test {
protected:
    TempDir work, outside;
};

TEST_F(LinksOut, ImportRefusesToWriteThroughALinkOut) {
    const fs::path demo = work / "demo";
    fs::copy(DemoDir(), demo, fs::copy_options::recursive);
    // The Peasant's file lives outside and the folder links to it: read through, never written.
    const fs::path theirs = outside / "H_Peasant.vud";
    fs::rename(demo / UnitFileTable[0], theirs);
    fs::create_symlink(theirs, demo / UnitFileTable[0]);
    const FolderSnapshot before = SnapshotOf(demo);
    const FolderSnapshot outsideBefore = SnapshotOf(outside.path());
    const CliRun exported = Vudcli({"export", "grades", demo.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    std::string tsv = exported.out;
    // The first row is the Peasant's first grade: its hit points, the first cell after the keys
    // that is a number, are changed by giving them a value of their own.
    const std::string header = tsv.substr(0, tsv.find('\n'));
    std::istringstream names(header);
    std::vector<std::string> columns;
    for (std::string c; std::getline(names, c, '\t');) columns.push_back(c);
    const auto hp = std::find(columns.begin(), columns.end(), "hitPoint") - columns.begin();
    std::string row =
        tsv.substr(header.size() + 1, tsv.find('\n', header.size() + 1) - header.size() - 1);
    std::vector<std::string> cells;
    std::istringstream in(row);
    for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
    cells[static_cast<std::size_t>(hp)] = "4321";
    std::string changed = header + "\n";
    for (std::size_t i = 0; i < cells.size(); ++i) changed += (i ? "\t" : "") + cells[i];
    changed += "\n";
    std::ofstream(work / "in.tsv", std::ios::binary) << changed;

    for (const char* dryRun : {"--dry-run", ""}) {
        std::vector<std::string> args = {"import", (work / "in.tsv").string(), demo.string()};
        if (*dryRun) args.emplace_back(dryRun);
        const CliRun run = Vudcli(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_THAT(run.err, HasSubstr((demo / UnitFileTable[0]).string() + ": is a link to " +
                                       fs::canonical(theirs).string() + " outside the folder"));
        EXPECT_THAT(run.err, HasSubstr("nothing was written"));
        EXPECT_EQ(SnapshotOf(demo), before);
        EXPECT_EQ(SnapshotOf(outside.path()), outsideBefore);
    }
}

TEST_F(LinksOut, BuildAndDemoRefuseALinkOutOrToNothing) {
    const fs::path json = work / "unit.json";
    const CliRun dumped = Vudcli({"dump", (DemoDir() / UnitFileTable[0]).string()});
    ASSERT_EQ(dumped.code, 0) << dumped.err;
    std::ofstream(json) << dumped.out;
    fs::create_directory(work / "out");
    fs::create_symlink(outside / "created.vud", work / "out" / "H_Peasant.vud");
    const CliRun built =
        Vudcli({"build", json.string(), (work / "out" / "H_Peasant.vud").string()});
    EXPECT_EQ(built.code, 2);
    EXPECT_THAT(built.err, HasSubstr("which does not exist"));
    EXPECT_FALSE(fs::exists(outside / "created.vud"));

    fs::create_directory(work / "demo");
    fs::create_symlink(outside / "created.vud", work / "demo" / UnitFileTable[2]);
    const CliRun demo = Vudcli({"demo", "--force", (work / "demo").string()});
    EXPECT_EQ(demo.code, 2);
    EXPECT_THAT(demo.err,
                HasSubstr((work / "demo" / UnitFileTable[2]).string() + ": is a link to"));
    EXPECT_THAT(demo.err, HasSubstr("nothing was written"));
    EXPECT_FALSE(fs::exists(outside / "created.vud"));
    EXPECT_FALSE(fs::exists(work / "demo" / UnitFileTable[0]));
}

}  // namespace
}  // namespace vud::test
