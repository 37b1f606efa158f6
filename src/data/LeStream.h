#pragma once
// Bounded little-endian streams. Every file format reads and writes field by field through these,
// so the host's byte order and struct layout never matter.
//
// ByteReader follows the readers' rule for a file that ends early: the first field that is not
// wholly in the data is left untouched, and so is every field after it. The reader remembers
// where that happened, so the caller can report it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/ReadReport.h"

namespace vud {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    // Each read returns false, and leaves its target untouched, when the field is not wholly
    // there or an earlier field was missing.
    bool readI32(std::int32_t& v);
    bool readU32(std::uint32_t& v);
    bool readI16(std::int16_t& v);
    bool readU16(std::uint16_t& v);
    bool readU8(std::uint8_t& v);
    bool readBytes(void* dst, std::size_t n);
    // n consecutive 16-bit values.
    bool readU16s(std::uint16_t* dst, std::size_t n);
    // Skips n bytes; a skip past the end counts as the data ending early.
    bool skip(std::size_t n);

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return ended_ ? 0 : data_.size() - pos_; }
    std::size_t size() const { return data_.size(); }
    bool endedEarly() const { return ended_; }
    std::size_t endedAt() const { return endedAt_; }  // offset of the first missing field
    std::string missingField() const { return missingField_; }

    // Names the field about to be read, for the report when the data ends there.
    void field(const char* name) { pendingName_ = name; }
    // Adds an EndsEarly issue to the report when the data ended early.
    void reportEnd(ReadReport& report) const;

private:
    bool take(std::size_t n);

    std::span<const std::uint8_t> data_;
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
