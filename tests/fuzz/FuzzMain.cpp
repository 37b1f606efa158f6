// The main of the fuzz targets in the regular builds, where libFuzzer is not linked: runs
// LLVMFuzzerTestOneInput once on each file named and on each file of each folder named (not
// below it, in name order), so that the seed corpora are regression tests. A failing check
// aborts; a path that does not exist, a file that cannot be read or no input at all exits 1.
//
//   fuzz_TARGET PATH...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Runs the target on one file's bytes, in a block of exactly their size so that AddressSanitizer
// sees a read past the end.
bool Run(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);  // the name stays shown when the input aborts
    const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code ec;
        std::vector<fs::path> files;
        if (fs::is_directory(path, ec)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file(ec)) files.push_back(entry.path());
            }
            if (ec) {
                std::fprintf(stderr, "%s: cannot list: %s\n", path.c_str(), ec.message().c_str());
                return 1;
            }
            std::sort(files.begin(), files.end());
        } else if (fs::is_regular_file(path, ec)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", path.c_str());
            return 1;
        }
        for (const fs::path& file : files) {
            if (!Run(file)) return 1;
            ++inputs;
        }
    }
    std::printf("%zu inputs run\n", inputs);
    return inputs > 0 ? 0 : 1;
}
