/*
 * Decodes and encodes little-endian fields. The fixed-size reads go through take(), which checks
 * the field against size_ and, when a source is behind the reader, has fill() move the window so
 * that the field lies in one piece at at(). Once end() has set ended_, every further read fails
 * before it looks at the data. readU16s() and skip() make their own bounds checks because they may
 * cover far more than one window. The writer half only appends to a growing vector.
 */
#include "data/LeStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vud {

// Returns false so that a failing read can simply return end(). pos_ must still stand at the start
// of the missing field, as it becomes the reported offset.
bool ByteReader::end() {
    ended_ = true;
    endedAt_ = pos_;
    if (pendingName_) missingField_ = pendingName_;
    return false;
}

bool ByteReader::take(std::size_t n) {
    if (ended_) return false;
    // Subtracting keeps a huge n from wrapping, as pos_ + n could; pos_ never passes size_. For
    // data in memory the window is the whole data, so this check alone decides.
    if (n > size_ - pos_) return end();
    if (pos_ + n > windowStart_ + windowSize_ && !fill(n)) return end();
    return true;
}

// Callers have checked that n fits in size_ - pos_. The source's next byte belongs at windowStart_
// + windowSize_, so the kept bytes and the new ones join without a gap.
bool ByteReader::fill(std::size_t n) {
    if (!source_) return false;
    // Keep the unread part of the window, then read on: at least n bytes, in pieces of 64 KiB
    // where the data is long enough.
    constexpr std::size_t kPiece = 64 * 1024;
    const std::size_t kept = windowStart_ + windowSize_ - pos_;
    // With 100000 bytes left and n = 4 this asks for 65536; with 10 left it asks for 10, never
    // beyond the promised size.
    const std::size_t want = std::min(std::max(n, kPiece), size_ - pos_);
    if (buffer_.size() < want) {
        std::vector<std::uint8_t> bigger(want);
        // at() still needs the old window_ and windowStart_, so both change only after the kept
        // bytes are copied.
        if (kept) std::memcpy(bigger.data(), at(), kept);
        buffer_.swap(bigger);
    } else if (kept) {
        // The two ranges may overlap, hence memmove.
        std::memmove(buffer_.data(), at(), kept);
    }
    window_ = buffer_.data();
    windowStart_ = pos_;
    windowSize_ = kept;
    // A source may return fewer bytes than asked for; only 0 means that it has no more.
    while (windowSize_ < want) {
        const std::size_t got = source_->read(buffer_.data() + windowSize_, want - windowSize_);
        if (got == 0) break;
        windowSize_ += got;
    }
    if (windowSize_ >= n) return true;
    size_ = windowStart_ + windowSize_;  // the source gave less than it promised
    return false;
}

bool ByteReader::readU32(std::uint32_t& v) {
    if (!take(4)) return false;
    const std::uint8_t* p = at();
    // Bytes 78 56 34 12 give 0x12345678. Widening each byte first keeps the shift by 24 out of a
    // signed int.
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
    const std::uint8_t* p = at();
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

bool ByteReader::readBytes(void* dst, std::size_t n) {
    if (!take(n)) return false;
    // With n = 0 either pointer may be null, which memcpy does not allow.
    if (n) std::memcpy(dst, at(), n);
    pos_ += n;
    return true;
}

bool ByteReader::readU16s(std::uint16_t* dst, std::size_t n) {
    if (ended_) return false;
    // Dividing the bytes left avoids overflow in 2 * n.
    if (n > (size_ - pos_) / 2) return end();
    if constexpr (std::endian::native == std::endian::little) {
        // What the window holds, then straight from the source into dst.
        const std::size_t inWindow = std::min(2 * n, windowStart_ + windowSize_ - pos_);
        auto* out = reinterpret_cast<std::uint8_t*>(dst);
        if (inWindow) std::memcpy(out, at(), inWindow);
        std::size_t done = inWindow;
        while (done < 2 * n && source_) {
            const std::size_t got = source_->read(out + done, 2 * n - done);
            if (got == 0) break;
            done += got;
        }
        if (done < 2 * n) {
            size_ = pos_ + done;
            return end();
        }
        // The window now lies behind the position: the next read fills it anew.
        pos_ += 2 * n;
        if (pos_ > windowStart_ + windowSize_) {
            windowStart_ = pos_;
            windowSize_ = 0;
        }
        return true;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            if (!readU16(dst[i])) return false;
        return true;
    }
}

bool ByteReader::skip(std::size_t n) {
    if (ended_) return false;
    if (n > size_ - pos_) return end();
    // Bytes beyond the window are read and dropped piece by piece.
    const std::size_t start = pos_;
    // pos_ + n stays the same throughout the loop. Skipping 200000 bytes from an empty window
    // fills three times with 65536 bytes, then for the last 3392.
    while (pos_ + n > windowStart_ + windowSize_) {
        const std::size_t inWindow = windowStart_ + windowSize_ - pos_;
        pos_ += inWindow;
        n -= inWindow;
        if (!fill(std::min<std::size_t>(n, 64 * 1024))) {
            // Puts the reported offset back to where the skip began, not to the piece that failed.
            pos_ = start;
            return end();
        }
    }
    pos_ += n;
    return true;
}

// Meant for after the last read: whatever lies beyond pos_ by then counts as trailing data.
void ByteReader::reportEnd(ReadReport& report) const {
    if (!ended_) {
        if (pos_ < size_) {
            const std::size_t left = size_ - pos_;
            report.add(ReadIssueKind::TrailingData, pos_,
                       std::to_string(left) + (left == 1 ? " byte" : " bytes") +
                           " after the end of the data, from byte " + std::to_string(pos_) +
                           "; not read");
        }
        return;
    }
    std::string msg = "file ends early at byte " + std::to_string(endedAt_);
    if (!missingField_.empty()) msg += " (in " + missingField_ + ")";
    msg += "; the fields from there on keep their values";
    report.add(ReadIssueKind::EndsEarly, endedAt_, std::move(msg));
}

// Shifts pick the bytes by value, lowest first, so 0x12345678 is stored as 78 56 34 12 on any
// host.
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

// Copies raw bytes without any byte-order conversion, so it suits text and byte arrays, not wider
// integers.
void ByteWriter::bytes(const void* src, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(src);
    out_.insert(out_.end(), p, p + n);
}

void ByteWriter::zeros(std::size_t n) {
    out_.insert(out_.end(), n, 0);
}

}  // namespace vud
