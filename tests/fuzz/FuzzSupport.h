#pragma once
// Shared parts of the fuzz targets: a check that stops the run with a message, and the property
// every record file must have: the JSON that `vudcli dump` prints builds the same bytes again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "cli/JsonFormats.h"

namespace vud::fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

inline std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

// The JSON as text, built again; refusing it stops the run. Compiled without coverage, so that the
// fuzzer steers by the readers rather than by the JSON library.
std::vector<std::uint8_t> DumpThenBuild(const cli::Json& dumped, cli::JsonFileFormat format);

// dump -> text -> build gives back `encoded`, the writer's bytes for the same block.
inline void ExpectJsonRoundTrip(const cli::Json& dumped, cli::JsonFileFormat format,
                                const std::vector<std::uint8_t>& encoded) {
    Check(DumpThenBuild(dumped, format) == encoded, "dump then build gives back the same bytes");
}

}  // namespace vud::fuzz
