#pragma once
// The damaged and odd files kept under tests/inputs, one folder per format (vud, jtp, wbx, ure,
// json): inputs that once showed a fault, run by the regular tests in every build.

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vud::test {

inline std::filesystem::path TestInput(const std::string& kind, const std::string& name) {
    return std::filesystem::path(VUD_TEST_INPUTS) / kind / name;
}

// Every file of tests/inputs/<kind>, in name order; none when there is no such folder.
inline std::vector<std::filesystem::path> TestInputs(const std::string& kind) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VUD_TEST_INPUTS) / kind, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace vud::test
