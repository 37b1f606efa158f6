// DumpThenBuild of FuzzRecords.h: its own file, so that the fuzzing build can compile it (with the
// JSON code) without coverage.
#include "FuzzRecords.h"

namespace vud::fuzz {

std::vector<std::uint8_t> DumpThenBuild(const cli::Json& dumped, const FileFormat& format) {
    try {
        return cli::BuildFileFromJson(dumped.dump(1), format);
    } catch (const cli::SchemaError& e) {
        std::fprintf(stderr, "build refused its own dump: %s\n", e.what());
        Fail("dump then build");
    }
}

}  // namespace vud::fuzz
