#pragma once
// A git repository in a temporary folder for the tests of git's textconv, difftool and merge
// driver: git run through the shell with a fixed environment (HOME in the folder, no system
// configuration, C locale, the vudcli under test first on PATH), set up with the README's
// .gitattributes lines and git config commands.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vud::test {

// The lines of the README's git section that start with prefix (after indentation):
// .gitattributes patterns ("*.") and git config commands ("git config ").
inline std::vector<std::string> ReadmeGitLines(const char* prefix) {
    std::ifstream readme(std::filesystem::path(VUD_SOURCE_DIR) / "README.md");
    std::vector<std::string> lines;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## The data files in git";
        std::size_t start = line.find_first_not_of(' ');
        if (inSection && start != std::string::npos &&
            line.compare(start, std::strlen(prefix), prefix) == 0)
            lines.push_back(line.substr(start));
    }
    return lines;
}

struct Shell {
    std::string out;  // stdout, and stderr where the command sends it there
    int status;       // as pclose gives it: 0 for success
};

inline Shell RunShell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return {out, pclose(pipe)};
}

class GitRepo {
public:
    // The repository is dir/repo, which fill() gets to write the first files into before the
    // first commit.
    explicit GitRepo(const std::function<void(const std::filesystem::path&)>& fill) {
        std::filesystem::create_directories(repo());
        fill(repo());
        {
            std::ofstream out(repo() / ".gitattributes");
            for (const auto& line : ReadmeGitLines("*.")) out << line << "\n";
        }
        EXPECT_EQ(Run("git init -q -b main . 2>&1").status, 0);
        EXPECT_EQ(
            Run("git config user.name Tester && git config user.email tester@example.org").status,
            0);
        for (const auto& line : ReadmeGitLines("git config "))
            EXPECT_EQ(Run(line).status, 0) << line;
        EXPECT_EQ(Run("git add -A && git commit -qm start").status, 0);
    }

    std::filesystem::path repo() const { return dir_ / "repo"; }

    // Runs a shell command in the repository.
    Shell Run(const std::string& command) const {
        return RunShell("cd '" + repo().string() + "' && export HOME='" + dir_.path().string() +
                        "' GIT_CONFIG_NOSYSTEM=1 LC_ALL=C GIT_MERGE_AUTOEDIT=no PATH='" +
                        std::filesystem::path(VUDCLI_PATH).parent_path().string() +
                        "':\"$PATH\" && " + command);
    }

private:
    TempDir dir_;
};

}  // namespace vud::test
