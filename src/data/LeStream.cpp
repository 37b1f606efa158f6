#include "data/LeStream.h"

#include <bit>
#include <cstring>

namespace vud {

bool ByteReader::take(std::size_t n) {
    if (ended_) return false;
    if (n > data_.size() - pos_) {
        ended_ = true;
        endedAt_ = pos_;
        if (pendingName_) missingField_ = pendingName_;
        return false;
    }
    return true;
}

bool ByteReader::readU32(std::uint32_t& v) {
    if (!take(4)) return false;
    const std::uint8_t* p = data_.data() + pos_;
    v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
        std::uint32_t(p[3]) << 24;
    pos_ += 4;
    return true;
}

bool ByteReader::readI32(std::int32_t& v) {
    std::uint32_t u;
    if (!readU32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool ByteReader::readU16(std::uint16_t& v) {
    if (!take(2)) return false;
    const std::uint8_t* p = data_.data() + pos_;
    v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    pos_ += 2;
    return true;
}

bool ByteReader::readI16(std::int16_t& v) {
    std::uint16_t u;
    if (!readU16(u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
}

bool ByteReader::readU8(std::uint8_t& v) {
    if (!take(1)) return false;
    v = data_[pos_++];
    return true;
}

bool ByteReader::readBytes(void* dst, std::size_t n) {
    if (!take(n)) return false;
    if (n) std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool ByteReader::readU16s(std::uint16_t* dst, std::size_t n) {
    if (!take(2 * n)) return false;
    const std::uint8_t* p = data_.data() + pos_;
    if constexpr (std::endian::native == std::endian::little) {
        if (n) std::memcpy(dst, p, 2 * n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint16_t>(p[2 * i] | p[2 * i + 1] << 8);
    }
    pos_ += 2 * n;
    return true;
}

bool ByteReader::skip(std::size_t n) {
    if (!take(n)) return false;
    pos_ += n;
    return true;
}

void ByteReader::reportEnd(ReadReport& report) const {
    if (!ended_) return;
    std::string msg = "file ends early at byte " + std::to_string(endedAt_);
    if (!missingField_.empty()) msg += " (in " + missingField_ + ")";
    msg += "; the fields from there on keep their values";
    report.add(ReadIssueKind::EndsEarly, endedAt_, std::move(msg));
}

void ByteWriter::u32(std::uint32_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v >> 16));
    out_.push_back(static_cast<std::uint8_t>(v >> 24));
}

void ByteWriter::i32(std::int32_t v) {
    u32(static_cast<std::uint32_t>(v));
}

void ByteWriter::u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::i16(std::int16_t v) {
    u16(static_cast<std::uint16_t>(v));
}

void ByteWriter::u8(std::uint8_t v) {
    out_.push_back(v);
}

void ByteWriter::bytes(const void* src, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(src);
    out_.insert(out_.end(), p, p + n);
}

void ByteWriter::zeros(std::size_t n) {
    out_.insert(out_.end(), n, 0);
}

}  // namespace vud
