// A regular file read whole, up to a bound, without ever waiting: the ROM loader's and the input
// script's read.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

enum class ReadOutcome {
    Read,
    CannotOpen,
    NotRegularFile,
    TooLarge, // the size is known
    ReadFailed,
};

struct ReadResult {
    ReadOutcome outcome;
    std::int64_t size = 0;  // the size the file's status gives, once it is known to be a regular file
    std::size_t length = 0; // the bytes read
    int error = 0;          // errno, where the open or a read failed
};

// Opens path without blocking, checks that it is a regular file of at most `most` bytes, then reads it
// to its end, or until the room is full, into room(size), a std::span<char>. Room past the size lets the
// caller see an end that comes late, in a file changed while it is read. One open that cannot wait:
// O_NONBLOCK returns at once for a FIFO with no writer or a device that would wait for a line, and what was
// opened is then checked, so no swap of the path between a check and the open can lead to a read that blocks.
template <typename Room> ReadResult readBounded(const char* path, std::int64_t most, Room room) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {ReadOutcome::CannotOpen, 0, 0, errno};
    }
    const struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {ReadOutcome::NotRegularFile};
    }
    ReadResult result{ReadOutcome::Read, info.st_size};
    if (info.st_size < 0) {
        result.outcome = ReadOutcome::ReadFailed;
        return result;
    }
    if (info.st_size > most) {
        result.outcome = ReadOutcome::TooLarge;
        return result;
    }
    const std::span<char> buffer = room(result.size);
    while (result.length < buffer.size()) {
        const ssize_t got = read(fd, buffer.data() + result.length, buffer.size() - result.length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.outcome = ReadOutcome::ReadFailed; // EIO, and EAGAIN too: nothing here waits for data
            result.error = errno;
            return result;
        }
        if (got == 0) {
            break;
        }
        result.length += static_cast<std::size_t>(got);
    }
    return result;
}
