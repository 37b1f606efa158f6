#pragma once
// The damaged and odd files kept under tests/inputs (by format: ure, vud, json): inputs that once
// showed a fault, run by the regular tests in every build.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vud::test {

inline std::filesystem::path TestInput(const std::string& kind, const std::string& name) {
    return std::filesystem::path(VUD_TEST_INPUTS) / kind / name;
}

// Every file of tests/inputs/<kind>, in name order.
inline std::vector<std::filesystem::path> TestInputs(const std::string& kind) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(VUD_TEST_INPUTS / std::filesystem::path(kind)))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace vud::test
