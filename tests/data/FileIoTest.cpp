#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/FileFormat.h"
#include "data/FileIo.h"
#include "data/MenuFile.h"
#include "support/TempDir.h"

namespace vud::test {
namespace {

// Looks only at the names directly inside dir, so a test that saves into a subfolder has to pass
// that subfolder. The check depends on temporary files having ".tmp-" in their names; if that
// marker changes, it must change here too.
bool NoTemporaryFilesIn(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return false;
    }
    return true;
}

TEST(WriteFailure, WriteFailingPartWayLeavesTheOldFileUntouched) {
    test::TempDir dir;
    const auto target = dir / "QovButton.wbx";
    test::WriteBytes(target, {1, 2, 3});
    std::size_t written = 0;
    // Acts as a disk with room for 100 bytes. A first request for 250 bytes writes 100 and returns
    // that short count; when the caller comes back for the rest, it gets -1 with ENOSPC. The
    // table's encoded form must be longer than 100 bytes for the failure to happen.
    const WriteFunction fillsUp = [&](int fd, const void* buf, std::size_t count) -> long {
        if (written >= 100) {
            errno = ENOSPC;
            return -1;
        }
        std::size_t n = std::min<std::size_t>(count, 100 - written);
        written += n;
        return ::write(fd, buf, n);
    };
    MenuTable table;
    InitMenuTable(table);
    auto result = CommitFile(target, MenuFormat().Write(table), fillsUp);
    EXPECT_FALSE(result.ok);
    // The system's message for ENOSPC speaks of space, so this shows that the cause held in errno
    // reaches the error text.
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

// The user that saves in the cases below: the tests' own user, or `nobody` when the tests run as
// root (root may write where a user may not, which is where these cases matter).
struct Account {
    uid_t uid;
    gid_t gid;
};

// Without root, the current effective user is already good enough. As root, the result is empty
// when there is no "nobody" entry or when it has uid 0, since such an account would still pass
// every permission check.
std::optional<Account> UnprivilegedAccount() {
    if (::geteuid() != 0) return Account{::geteuid(), ::getegid()};
    const passwd* pw = ::getpwnam("nobody");
    if (!pw || pw->pw_uid == 0) return std::nullopt;
    // The ids are copied out because getpwnam returns a pointer to storage that a later lookup may
    // overwrite.
    return Account{pw->pw_uid, pw->pw_gid};
}

// Runs body as the account: in a child process that gives up root's privileges when the tests
// run as root, directly otherwise. body returns what went wrong, empty when nothing did.
std::string RunAs(const Account& account, const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    // From here the child has its own copy of memory. Variables that body changes, or gtest
    // assertions that fail inside it, would not be seen by the parent, which is why body reports
    // through its returned text.
    const pid_t pid = ::fork();
    if (pid < 0) return "no child process";
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The order matters: groups first, then the group id, and the user id last, because a
        // process that has given up uid 0 may no longer change its groups. Setting the real,
        // effective and saved ids together leaves no way back to root.
        const bool dropped = ::setgroups(0, nullptr) == 0 &&
                             ::setresgid(account.gid, account.gid, account.gid) == 0 &&
                             ::setresuid(account.uid, account.uid, account.uid) == 0;
        // If any step of dropping privileges fails, body is not run, as a save made by root would
        // prove nothing. The child then leaves through _exit, which skips exit handlers and does
        // not flush stdio buffers copied from the parent.
        const std::string complaints = dropped ? body() : "cannot give up root's privileges";
        (void)!::write(pipeFds[1], complaints.data(), complaints.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string complaints;
    char buf[512];
    // The loop ends when no write end of the pipe is open, so the parent must close its own copy
    // first or it would wait forever. Reading comes before waitpid because a child with more text
    // than the pipe holds would block until someone reads it.
    for (long n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        complaints.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashes may have sent nothing, and empty text means success. Adding a complaint
    // here keeps a crash from passing as a good run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) complaints += "the child process failed";
    return complaints;
}

// Saves as an unprivileged user, in a folder of theirs.
class SaveAsUser : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and the test body is then not run. Otherwise the folder goes
    // to the account, so that the child can create and rename files in it.
    void SetUp() override {
        const auto account = UnprivilegedAccount();
        if (!account)
            GTEST_SKIP() << "running as root with no unprivileged user (nobody) to run as";
        account_ = *account;
        Own(dir_.path());
    }
    // Restores the owner's access because a test may have set the folder to 0555, and an ordinary
    // user cannot remove entries from a folder without write permission.
    void TearDown() override {
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
    // Gives the file, folder or link to the account.
    void Own(const std::filesystem::path& p) const {
        // Only root can give files away; in an ordinary run they already belong to the right user.
        // lchown changes a link itself, where chown would change the file it points to.
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(p.c_str(), account_.uid, account_.gid), 0);
        }
    }
    // The mode is set last, since a mode such as 0444 would stop an ordinary user from writing the
    // bytes. Using chmod also makes the mode exact, whatever the umask is. A folder within name
    // must already exist.
    std::filesystem::path File(const std::string& name, const std::vector<std::uint8_t>& bytes,
                               mode_t mode) const {
        const auto p = dir_ / name;
        test::WriteBytes(p, bytes);
        Own(p);
        ::chmod(p.c_str(), mode);
        return p;
    }
    // Empty text is the only success, so whatever body returns appears in the failure message.
    void ExpectAsUser(const std::function<std::string()>& body) const {
        EXPECT_EQ(RunAs(account_, body), "");
    }

    test::TempDir dir_;
    Account account_{};
};

// Longer than kNew on purpose: writing in place without cutting the file would leave 2, 3, 4, 1,
// 1, 1, which equals neither value.
const std::vector<std::uint8_t> kOld = {1, 1, 1, 1, 1, 1};
const std::vector<std::uint8_t> kNew = {2, 3, 4};

// Uses lstat, so for a link it describes the link and not its target. The structure starts zeroed,
// so a failed call yields zeros rather than random values.
struct stat StatOf(const std::filesystem::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

// The folder belongs to the user, so a rename could replace the file despite its 0444 mode.
// CommitFile must respect the file's own mode and refuse.
TEST_F(SaveAsUser, FileThatCannotBeOpenedForWritingStaysAsItIs) {
    const auto readOnly = File("read-only.vud", kOld, 0444);
    ExpectAsUser([&] {
        const SaveResult r = CommitFile(readOnly, kNew);
        // A refusal without an error text counts as a failure too.
        return r.ok || r.error.empty() ? std::string("a read-only file was replaced") : "";
    });
    EXPECT_EQ(test::ReadBytes(readOnly), kOld);
    // The mask 07777 removes the file type bits, leaving only the permission bits to compare.
    EXPECT_EQ(StatOf(readOnly).st_mode & 07777, 0444u);
    EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
}

// With the folder at 0555 no temporary file can be created and nothing can be renamed, so writing
// into the existing file is the only way to save. That works for the 0644 file; the read-only file
// and the new name must still fail.
TEST_F(SaveAsUser, FolderThatTakesNoNewFileIsWrittenInPlace) {
    const auto writable = File("writable.vud", kOld, 0644);
    const auto readOnly = File("read-only.vud", kOld, 0444);
    const ino_t inode = StatOf(writable).st_ino;
    ::chmod(dir_.path().c_str(), 0555);
    ExpectAsUser([&] {
        std::string complaints;
        if (const SaveResult r = CommitFile(writable, kNew); !r.ok)
            complaints += "writable file: " + r.error + "\n";
        if (CommitFile(readOnly, kNew).ok) complaints += "read-only file saved\n";
        if (CommitFile(dir_ / "new.vud", kNew).ok) complaints += "new file saved\n";
        return complaints;
    });
    EXPECT_EQ(test::ReadBytes(writable), kNew);  // shorter than before: cut to length
    // The same inode proves that the bytes went into the existing file; a rename would have put
    // another file under this name.
    EXPECT_EQ(StatOf(writable).st_ino, inode);
    EXPECT_EQ(test::ReadBytes(readOnly), kOld);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new.vud"));
    EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
}

TEST_F(SaveAsUser, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
    // A shared folder with the sticky bit lets nobody replace another user's file, even one they
    // may write to.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    // The test process creates this folder, so it belongs to root. In a sticky folder only the
    // owner of the file, the owner of the folder or root may rename or remove an entry, and the
    // account is none of these. Mode 0666 on the file still lets it write.
    const auto shared = dir_ / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const auto theirs = shared / "theirs.vud";
    test::WriteBytes(theirs, kOld);
    ::chmod(theirs.c_str(), 0666);
    ExpectAsUser([&] {
        const SaveResult r = CommitFile(theirs, kNew);
        return r.ok ? std::string() : r.error;
    });
    EXPECT_EQ(test::ReadBytes(theirs), kNew);
    // The owner is still root, whereas a replacement created by the child would belong to the
    // account.
    EXPECT_EQ(StatOf(theirs).st_uid, 0u);
    EXPECT_TRUE(NoTemporaryFilesIn(shared));
}

// Renaming a new file over one name would leave the other name with the old bytes. Both names must
// show the new bytes, share an inode and keep a link count of 2.
TEST_F(SaveAsUser, HardLinkedFileKeepsItsOtherNames) {
    const auto first = File("first.vud", kOld, 0644);
    const auto second = dir_ / "second.vud";
    std::filesystem::create_hard_link(first, second);
    ExpectAsUser([&] { return CommitFile(first, kNew).ok ? "" : std::string("not saved"); });
    EXPECT_EQ(test::ReadBytes(first), kNew);
    EXPECT_EQ(test::ReadBytes(second), kNew);
    EXPECT_EQ(StatOf(first).st_ino, StatOf(second).st_ino);
    EXPECT_EQ(StatOf(first).st_nlink, 2u);
}

TEST_F(SaveAsUser, LongestFileNames) {
    // 255 bytes is the usual limit for one file name on Linux, so a temporary name formed by
    // adding to the target's name would be too long there. The length includes the extension: 240
    // gives 236 letters and ".vud".
    for (const std::size_t length : {240, 250, 255}) {
        const std::string name = std::string(length - 4, 'x') + ".vud";
        ExpectAsUser([&] {
            std::string complaints;
            for (int round = 0; round < 2; ++round)  // new, then over the existing file
                if (const SaveResult r = CommitFile(dir_ / name, kNew); !r.ok)
                    complaints += std::to_string(length) + ": " + r.error + "\n";
            return complaints;
        });
        EXPECT_EQ(test::ReadBytes(dir_ / name), kNew) << length;
    }
    EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
}

TEST_F(SaveAsUser, LinksAreFollowedOnlyToExistingFilesInTheFolder) {
    std::filesystem::create_directory(dir_ / "data");
    Own(dir_ / "data");
    const auto existing = File("data/existing.vud", kOld, 0644);
    // Outside the folder saved into (dir_): a sibling folder.
    test::TempDir outside;
    // Lets the account enter the outside folder, so that the link can be resolved and the refusal
    // comes from where it leads.
    std::filesystem::permissions(outside.path(), std::filesystem::perms(0755));
    const auto theirs = outside / "theirs.vud";
    test::WriteBytes(theirs, kOld);
    // A relative link is resolved from the folder that holds it, so "data/existing.vud" means the
    // file under dir_. The "up.vud" row climbs to the parent of dir_ and down into the other
    // folder, so it needs both temporary folders to have the same parent.
    const struct {
        const char* link;
        std::filesystem::path to;    // what the link says
        std::filesystem::path file;  // the file saved; empty: refused, nothing written
        const char* why;             // the refusal's words
    } cases[] = {
        {"existing.vud", "data/existing.vud", existing, ""},
        {"chain.vud", "existing.vud", existing, ""},  // a link to the link above
        {"dangling.vud", "data/new.vud", {}, "which does not exist"},
        {"absolute-dangling.vud", outside / "created.vud", {}, "which does not exist"},
        {"out.vud", theirs, {}, "outside the folder"},
        {"up.vud",
         "../" + outside.path().filename().string() + "/theirs.vud",
         {},
         "outside the folder"},
        {"lost.vud", "nowhere/a.vud", {}, "which does not exist"},
    };
    for (const auto& c : cases) {
        std::filesystem::create_symlink(c.to, dir_ / c.link);
        Own(dir_ / c.link);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ExpectAsUser([&] {
            const SaveResult r = CommitFile(dir_ / c.link, kNew);
            if (c.file.empty()) {
                if (r.ok) return std::string("saved through the link");
                // Checking the words separates a refusal of the link from some other error, such
                // as a denied permission, that would also make the save fail.
                if (r.error.find(c.why) == std::string::npos) return "refused as: " + r.error;
                return std::string();
            }
            return r.ok ? std::string() : r.error;
        });
        // Saved or refused, the link itself must survive: a save goes through it to the file and
        // does not put a regular file in its place.
        EXPECT_TRUE(std::filesystem::is_symlink(dir_ / c.link));
        if (!c.file.empty()) {
            EXPECT_EQ(test::ReadBytes(c.file), kNew);
        }
    }
    EXPECT_EQ(test::ReadBytes(theirs), kOld);
    EXPECT_FALSE(std::filesystem::exists(outside / "created.vud"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data/new.vud"));
    EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
}

TEST(CommitFileTest, ALinkOutIsReplacedByAFileOnlyWhenAskedAndNeverWrittenThrough) {
    test::TempDir dir, outside;
    const auto theirs = outside / "theirs.vud";
    test::WriteBytes(theirs, kOld);
    std::filesystem::create_symlink(theirs, dir / "a.vud");
    CommitOptions options;
    // With this set, the name "a.vud" becomes a regular file holding the new bytes, and the file
    // the link pointed to keeps its old ones.
    options.replaceLink = true;
    ASSERT_TRUE(CommitFile(dir / "a.vud", kNew, options).ok);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "a.vud"));
    EXPECT_EQ(test::ReadBytes(dir / "a.vud"), kNew);
    EXPECT_EQ(test::ReadBytes(theirs), kOld);

    // A folder on the way that leads out of the data folder is no way in.
    std::filesystem::create_directory_symlink(outside.path(), dir / "backup");
    // Clears replaceLink before the next case. Setting folder fixes the boundary at dir; the path
    // looks as if it lies inside, but "backup" resolves to the outside folder.
    options = {};
    options.folder = dir.path();
    const SaveResult through = CommitFile(dir / "backup" / "b.vud", kNew, options);
    EXPECT_FALSE(through.ok);
    EXPECT_NE(through.error.find("outside the folder"), std::string::npos) << through.error;
    EXPECT_FALSE(std::filesystem::exists(outside / "b.vud"));
    // Nor is replacing a link there.
    std::filesystem::create_symlink("theirs.vud", outside / "c.vud");
    // Replacing "c.vud" would change an entry of the outside folder, so permission to replace
    // links does not lift the boundary.
    options.replaceLink = true;
    EXPECT_FALSE(CommitFile(dir / "backup" / "c.vud", kNew, options).ok);
    EXPECT_TRUE(std::filesystem::is_symlink(outside / "c.vud"));
}

// 110 files written all or nothing: a write that fails part-way through the 57th file, or a
// rename that fails at the 57th, leaves every file as it was (new files not created) and no
// temporary file behind; without a failure, every file holds its new bytes.
TEST(CommitFilesTest, ManyFilesAreWrittenAllOrNothing) {
    constexpr int kFiles = 110, kFailing = 56;  // the 57th, from 0
    const struct {
        const char* what;
        bool failWrite, failRename;
    } cases[] = {
        {"a write fails", true, false},
        {"a rename fails", false, true},
        {"nothing fails", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::vector<std::vector<std::uint8_t>> old(kFiles), now(kFiles);
        std::vector<FileCommit> commits;
        for (int i = 0; i < kFiles; ++i) {
            const auto path = dir / ("u" + std::to_string(i) + ".vud");
            // The first byte is the file's index, so contents that ended up under the wrong name
            // would be noticed.
            old[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 1, 2};
            // Every tenth file is new.
            if (i % 10 != 3) test::WriteBytes(path, old[static_cast<std::size_t>(i)]);
            // Length and value both vary: file 56 gets 96 bytes of 206. The largest value is 249,
            // which fits a byte, and since old first bytes stop at 109, old and new contents
            // cannot be confused.
            now[static_cast<std::size_t>(i)] = std::vector<std::uint8_t>(
                static_cast<std::size_t>(40 + i), static_cast<std::uint8_t>(200 + i % 50));
        }
        for (int i = 0; i < kFiles; ++i)
            commits.push_back({dir / ("u" + std::to_string(i) + ".vud"),
                               now[static_cast<std::size_t>(i)], dir.path(), false});
        int writes = 0, renames = 0;
        BatchCommit batch;
        // Counts calls, not files, so call 57 belongs to the 57th file only while each file takes
        // one write. The test uses == and not >=, so just one call fails and later ones work
        // again.
        batch.write = [&](int fd, const void* buf, std::size_t count) -> long {
            if (c.failWrite && writes++ == kFailing) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, buf, count);
        };
        // Also fails once only, so renames made afterwards, including any that undo earlier ones,
        // go through to the system.
        batch.rename = [&](const char* from, const char* to) {
            if (c.failRename && renames++ == kFailing) {
                errno = EIO;
                return -1;
            }
            return ::rename(from, to);
        };
        const BatchResult result = CommitFiles(commits, batch);
        EXPECT_EQ(result.ok, !c.failWrite && !c.failRename);
        for (int i = 0; i < kFiles; ++i) {
            const auto path = dir / ("u" + std::to_string(i) + ".vud");
            const auto at = static_cast<std::size_t>(i);
            if (result.ok) {
                EXPECT_EQ(test::ReadBytes(path), now[at]) << i;
            } else if (i % 10 == 3) {
                // Indexes 3, 13 and so on up to 103 had no file before, so undoing the batch means
                // that they do not exist.
                EXPECT_FALSE(std::filesystem::exists(path)) << i;
            } else {
                EXPECT_EQ(test::ReadBytes(path), old[at]) << i;
            }
        }
        if (!result.ok) {
            // errors is indexed like commits, so the reason must stand at the file that failed,
            // which is entry 56.
            EXPECT_FALSE(result.errors[kFailing].empty());
            EXPECT_FALSE(result.note.empty());
        }
        EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
    }
}

TEST(CommitFileTest, LinkLeavingFolderTellsWhereTheLinkLeads) {
    test::TempDir dir, outside;
    test::WriteBytes(dir / "in.vud", kOld);
    test::WriteBytes(outside / "out.vud", kOld);
    std::filesystem::create_symlink("in.vud", dir / "to-in.vud");
    std::filesystem::create_symlink(outside / "out.vud", dir / "to-out.vud");
    std::filesystem::create_symlink("gone.vud", dir / "to-nothing.vud");
    std::filesystem::create_symlink("loop.vud", dir / "loop.vud");
    // No result means nothing to warn about: a plain file, a name not yet in use, and a link that
    // stays inside the folder all give none.
    EXPECT_FALSE(LinkLeavingFolder(dir / "in.vud", dir.path()));
    EXPECT_FALSE(LinkLeavingFolder(dir / "new.vud", dir.path()));
    EXPECT_FALSE(LinkLeavingFolder(dir / "to-in.vud", dir.path()));
    const auto out = LinkLeavingFolder(dir / "to-out.vud", dir.path());
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->missing);
    // The target is reported fully resolved, so the expected path is made canonical as well; the
    // temporary folder's own path may contain links.
    EXPECT_EQ(out->target, std::filesystem::canonical(outside / "out.vud").string());
    const auto nothing = LinkLeavingFolder(dir / "to-nothing.vud", dir.path());
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->missing);
    // canonical() throws for a path that does not exist, so only the folder is resolved here and
    // the missing name is added to it.
    EXPECT_EQ(nothing->target, (std::filesystem::canonical(dir.path()) / "gone.vud").string());
    const auto loop = LinkLeavingFolder(dir / "loop.vud", dir.path());
    ASSERT_TRUE(loop);
    // A link to itself never reaches a file, so it is reported as missing, like a dangling one.
    EXPECT_TRUE(loop->missing);
}

TEST(CommitFileTest, RootGivesTheFileBackToItsOwnerAndNeverWidensItsMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can save a file of another user";
    const passwd* pw = ::getpwnam("nobody");
    if (!pw || pw->pw_uid == 0) GTEST_SKIP() << "no unprivileged user (nobody) to own the file";
    test::TempDir dir;
    const auto target = dir / "theirs.vud";
    test::WriteBytes(target, kOld);
    ASSERT_EQ(::chown(target.c_str(), pw->pw_uid, pw->pw_gid), 0);
    ::chmod(target.c_str(), 0640);
    // While the bytes are written, the new file already has its owner and no wider mode.
    std::string duringWrite;
    // Inspects the open descriptor at each write, so it sees the file being filled whatever its
    // name is. Checking only after the save would miss a moment in which others could read the
    // contents.
    const WriteFunction watch = [&](int fd, const void* buf, std::size_t count) -> long {
        struct stat st {};
        ::fstat(fd, &st);
        if (st.st_uid != pw->pw_uid || st.st_gid != pw->pw_gid) duringWrite += "owner; ";
        // Keeps only the bits beyond 0640: a file at 0644 leaves 0004 and is reported, while one
        // at 0600 leaves nothing and passes. A narrower mode is fine during the write; the exact
        // mode is checked at the end.
        if (st.st_mode & 07777 & ~0640u) duringWrite += "mode; ";
        return ::write(fd, buf, count);
    };
    const SaveResult r = CommitFile(target, kNew, watch);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(duringWrite, "");
    const struct stat st = StatOf(target);
    EXPECT_EQ(st.st_uid, pw->pw_uid);
    EXPECT_EQ(st.st_gid, pw->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::ReadBytes(target), kNew);
}

TEST(CommitFileTest, ReplacesTheTargetAndKeepsItsPermissions) {
    test::TempDir dir;
    const auto target = dir / "a.vud";
    test::WriteBytes(target, {9, 9, 9, 9});
    // This is mode 0640, which differs from the 0644 that a new file gets under the common umask
    // 022, so losing the old mode would show.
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
    // On Linux a folder can be opened for reading and fails only when read, so a successful open
    // is not enough to call it a file.
    EXPECT_FALSE(ReadWholeFile(dir.path(), &error));
    test::WriteBytes(dir / "big", std::vector<std::uint8_t>(100, 1));
    // The limit is inclusive: a file of 100 bytes is refused at 99 and read whole at 100.
    EXPECT_FALSE(ReadWholeFile(dir / "big", &error, 99));
    EXPECT_EQ(ReadWholeFile(dir / "big", &error, 100)->size(), 100u);
}

}  // namespace
}  // namespace vud::test
