// A regular file read whole, up to a bound, without ever waiting: the ROM loader's, the input script's
// and the console font's read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class ReadOutcome {
    Read,
    CannotOpen,
    NotRegularFile,
    TooLarge, // the size is known
    ReadFailed,
    Grew,       // more bytes came than its size said: the file changed while it was read
    MadeAsRead, // bytes came from a file of size 0, as the kernel's files under /proc and /sys give them
};

// What the file was, for the outcomes that say it: a line's reason, without its subject.
const char* readOutcomeText(ReadOutcome outcome);

struct ReadResult {
    ReadOutcome outcome;
    std::int64_t size = 0;  // the size the file's status gives, once it is known to be a regular file
    std::size_t length = 0; // the bytes read
    int error = 0;          // errno, where the open or a read failed
};

// The bound of the files that settings name, the input script and the console font: far more than
// either holds. With the size as the refusals say it.
inline constexpr std::int64_t kLargestSettingFile = 1 << 20;
inline constexpr char kLargestSettingFileSize[] = "1 MiB";

// Where the bytes go, once the file's size is known: room(context, size).
using ReadRoom = std::span<char> (*)(void* context, std::int64_t size);

// Opens path without blocking, checks that it is a regular file of at most `most` bytes, then reads it
// to its end, or until the room is full, into room(context, size). Room past the size lets the caller
// see an end that comes late, in a file changed while it is read (Grew, MadeAsRead). One open that cannot
// wait: O_NONBLOCK returns at once for a FIFO with no writer or a device that would wait for a line, and what
// was opened is then checked, so no swap of the path between a check and the open can lead to a read that
// blocks.
ReadResult readBoundedFile(const char* path, std::int64_t most, ReadRoom room, void* context);

// The same, with the room given by room(size), a std::span<char>.
template <typename Room> ReadResult readBounded(const char* path, std::int64_t most, Room room) {
    return readBoundedFile(
        path, most, [](void* context, std::int64_t size) { return (*static_cast<Room*>(context))(size); },
        &room);
}
