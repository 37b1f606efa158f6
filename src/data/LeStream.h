#pragma once
// Bounded little-endian streams. Every file format reads and writes field by field through these,
// so the host's byte order and struct layout never matter.
//
// ByteReader follows the readers' rule for a file that ends early: the first field that is not
// wholly in the data is left untouched, and so is every field after it. The reader remembers
// where that happened, so the caller can report it.
//
// A reader works on bytes in memory, or on a ByteSource of known size (a file) from which it
// reads piece by piece, keeping only a window of it in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/ReadReport.h"

namespace vud {

// Bytes read in order from somewhere outside memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes into dst and returns how many; 0 when there are no more (or on an
    // error, which the source remembers).
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data)
        : window_(data.data()), windowSize_(data.size()), size_(data.size()) {}
    // Reads `size` bytes from source as they are needed. Should the source give fewer, the data
    // ends where it stopped.
    ByteReader(ByteSource& source, std::size_t size) : source_(&source), size_(size) {}
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Each read returns false, and leaves its target untouched, when the field is not wholly
    // there or an earlier field was missing.
    bool readI32(std::int32_t& v);
    bool readU32(std::uint32_t& v);
    bool readI16(std::int16_t& v);
    bool readU16(std::uint16_t& v);
    bool readBytes(void* dst, std::size_t n);
    // n consecutive 16-bit values.
    bool readU16s(std::uint16_t* dst, std::size_t n);
    // Skips n bytes; a skip past the end counts as the data ending early.
    bool skip(std::size_t n);

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return ended_ ? 0 : size_ - pos_; }
    std::size_t size() const { return size_; }
    bool endedEarly() const { return ended_; }
    std::size_t endedAt() const { return endedAt_; }  // offset of the first missing field

    // Names the field about to be read, for the report when the data ends there.
    void field(const char* name) { pendingName_ = name; }
    // Adds an EndsEarly issue to the report when the data ended early, or a TrailingData issue
    // when bytes are left after the last field read.
    void reportEnd(ReadReport& report) const;

private:
    // Makes sure the next n bytes are in the window; false (the data ended) when they are not
    // all there.
    bool take(std::size_t n);
    bool fill(std::size_t n);
    bool end();
    const std::uint8_t* at() const { return window_ + (pos_ - windowStart_); }

    ByteSource* source_ = nullptr;
    std::vector<std::uint8_t> buffer_;  // the window of a source
    const std::uint8_t* window_ = nullptr;
    std::size_t windowStart_ = 0;  // position of window_[0]
    std::size_t windowSize_ = 0;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ended_ = false;
    std::size_t endedAt_ = 0;
    const char* pendingName_ = nullptr;
    std::string missingField_;
};

class ByteWriter {
public:
    void i32(std::int32_t v);
    void u32(std::uint32_t v);
    void i16(std::int16_t v);
    void u16(std::uint16_t v);
    void u8(std::uint8_t v);
    void bytes(const void* src, std::size_t n);
    void zeros(std::size_t n);

    std::vector<std::uint8_t>& data() { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }
    std::size_t size() const { return out_.size(); }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace vud
