#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "data/FileIo.h"
#include "data/MenuFile.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

bool NoTemporaryFilesIn(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return false;
    }
    return true;
}

struct WriteFailure : ::testing::Test {
    void TearDown() override { SetWriteFunctionForTesting({}); }
};

TEST_F(WriteFailure, WriteFailingPartWayLeavesTheOldFileUntouched) {
    test::TempDir dir;
    const auto target = dir / "QovButton.wbx";
    test::WriteBytes(target, {1, 2, 3});
    std::size_t written = 0;
    SetWriteFunctionForTesting([&](int fd, const void* buf, std::size_t count) -> long {
        if (written >= 100) {
            errno = ENOSPC;
            return -1;
        }
        std::size_t n = std::min<std::size_t>(count, 100 - written);
        written += n;
        return ::write(fd, buf, n);
    });
    MenuTable table;
    InitMenuTable(table);
    auto result = SaveMenuFile(target, table);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("space"), std::string::npos) << result.error;
    EXPECT_EQ(test::ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
}

TEST(CommitFileTest, FailsWithoutATrace) {
    test::TempDir dir;
    test::WriteBytes(dir / "plain", {7});
    const std::uint8_t data[] = {1, 2};
    // Targets that cannot be written, whoever runs the test (root ignores folder permissions).
    const std::filesystem::path targets[] = {
        dir / "no-such-folder" / "a.vud",
        dir / "plain" / "a.vud",  // a file where a folder should be
        dir.path(),               // a folder where the file should be
        dir.path() / "",          // no file name at all
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.string());
        auto result = CommitFile(t, data);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
}

TEST(CommitFileTest, ReadOnlyFolderIsReported) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TempDir dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::uint8_t data[] = {1};
    EXPECT_FALSE(CommitFile(dir / "a.vud", data).ok);
}

TEST(CommitFileTest, ReplacesTheTargetAndKeepsItsPermissions) {
    test::TempDir dir;
    const auto target = dir / "a.vud";
    test::WriteBytes(target, {9, 9, 9, 9});
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    const std::uint8_t data[] = {1, 2};
    ASSERT_TRUE(CommitFile(target, data).ok);
    EXPECT_EQ(test::ReadBytes(target), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

TEST(ReadWholeFileTest, ReportsWhyAFileCannotBeRead) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(dir / "none", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadWholeFile(dir.path(), &error));
    test::WriteBytes(dir / "big", std::vector<std::uint8_t>(100, 1));
    EXPECT_FALSE(ReadWholeFile(dir / "big", &error, 99));
    EXPECT_EQ(ReadWholeFile(dir / "big", &error, 100)->size(), 100u);
}

}  // namespace
}  // namespace vud::test
