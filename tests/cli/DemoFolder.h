#pragma once
// One demo working directory per test program, written once by `vudcli demo` and removed at exit.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "support/TempDir.h"

namespace vud::test {

inline const std::filesystem::path& DemoDir() {
    static TempDir dir;
    static const std::filesystem::path path = [] {
        std::ostringstream out, err;
        const std::filesystem::path work = dir / "work";
        EXPECT_EQ(cli::RunCli({"demo", work.string()}, out, err), 0) << err.str();
        return work;
    }();
    return path;
}

}  // namespace vud::test
