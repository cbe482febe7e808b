#include "common/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

ReadResult readBoundedFile(const char* path, std::int64_t most, ReadRoom room, void* context) {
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
    const std::span<char> buffer = room(context, result.size);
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
    if (result.length > static_cast<std::size_t>(result.size)) {
        result.outcome = result.size == 0 ? ReadOutcome::MadeAsRead : ReadOutcome::Grew;
    }
    return result;
}

const char* readOutcomeText(ReadOutcome outcome) {
    switch (outcome) {
    case ReadOutcome::NotRegularFile: return "not a regular file";
    case ReadOutcome::Grew: return "it grew while it was read";
    case ReadOutcome::MadeAsRead: return "a file made as it is read, whose size is not known beforehand";
    default: return "";
    }
}
