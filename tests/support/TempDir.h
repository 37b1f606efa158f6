#pragma once
// A temporary folder for a test, removed afterwards; optionally the working directory while it
// lives.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vud::test {

class TempDir {
public:
    explicit TempDir(bool enter = false) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vudtest-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every file of a folder with its bytes and modification time, and its subfolders by name
// ("backup/"), to tell afterwards that nothing was written. age: each file's time is set an hour
// back first, so that a rewrite shows whatever the clock's resolution.
using FolderSnapshot =
    std::map<std::string, std::pair<std::vector<std::uint8_t>, std::filesystem::file_time_type>>;
inline FolderSnapshot SnapshotOf(const std::filesystem::path& folder, bool age = false) {
    namespace fs = std::filesystem;
    FolderSnapshot files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory()) {
            files[entry.path().filename().string() + '/'] = {};  // that it is there
            continue;
        }
        if (age) {
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
        files[entry.path().filename().string()] = {ReadBytes(entry.path()),
                                                   fs::last_write_time(entry.path())};
    }
    return files;
}

inline std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::int32_t(std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 |
                        std::uint32_t(b.at(at + 2)) << 16 | std::uint32_t(b.at(at + 3)) << 24);
}

}  // namespace vud::test
