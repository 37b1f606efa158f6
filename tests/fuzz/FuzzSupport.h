#pragma once
// Shared parts of the fuzz targets: a check that stops the run with a message.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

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

}  // namespace vud::fuzz
