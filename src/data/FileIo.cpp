#include "data/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace vud {
namespace {

WriteFunction& writeFunction() {
    static WriteFunction fn;
    return fn;
}

long doWrite(int fd, const void* buf, std::size_t count) {
    if (writeFunction()) return writeFunction()(fd, buf, count);
    return ::write(fd, buf, count);
}

std::string errnoText(int err) {
    return std::strerror(err);
}

std::string randomSuffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 8; ++i) s += digits[rng() % 36];
    return s;
}

}  // namespace

void SetWriteFunctionForTesting(WriteFunction fn) {
    writeFunction() = std::move(fn);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error, std::size_t maxBytes) {
    auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errnoText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fail(errnoText(err));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("is a folder");
    }
    std::vector<std::uint8_t> data;
    if (S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            ::close(fd);
            return fail("file too large");
        }
        data.reserve(static_cast<std::size_t>(st.st_size));
    }
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(errnoText(err));
        }
        if (n == 0) break;
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return fail("file too large");
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

SaveResult CommitFile(const std::filesystem::path& requested, std::span<const std::uint8_t> bytes) {
    SaveResult result;
    std::error_code ec;
    std::filesystem::path target = requested;
    if (std::filesystem::is_symlink(target, ec)) {
        auto resolved = std::filesystem::canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (target.filename().empty()) {
        result.error = "no file name";
        return result;
    }
    struct stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        result.error = "is a folder";
        return result;
    }

    std::filesystem::path folder = target.parent_path();
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / ("." + target.filename().string() + ".tmp-" + randomSuffix());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        result.error = errnoText(errno);
        return result;
    }
    auto abandon = [&](std::string why) {
        ::close(fd);
        ::unlink(temp.c_str());
        result.error = std::move(why);
        return result;
    };
    if (existed) (void)::fchmod(fd, old.st_mode & 07777);

    std::size_t done = 0;
    while (done < bytes.size()) {
        long n = doWrite(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errnoText(errno));
        }
        if (n == 0) return abandon("nothing could be written");
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon(errnoText(errno));
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        result.error = errnoText(err);
        return result;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        result.error = errnoText(err);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace vud
