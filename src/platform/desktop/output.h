// The files the layer writes, made so that none is written through a symbolic link, waits on a FIFO or
// is left half written under its name.
#pragma once

#include <cstdio>
#include <string>

// A file being made under `name` in an open folder. It is written through `file` into a temporary file
// of the same folder, and takes its name only once it is whole.
struct NewFile {
    int folder = -1;
    std::string name;
    std::string temporary;
    std::FILE* file = nullptr;
};

// Starts a new file under `name` in `folder`. Refused where the name is held by anything but a regular
// file (a symbolic link, a FIFO, a folder): with the reason in `error`, as with any other failure.
bool startFile(int folder, const std::string& name, NewFile& out, std::string& error);

// Puts the whole file on the disk and gives it its name, in place of the regular file there. On a
// failure the temporary file is removed and the name is left as it was.
bool finishFile(NewFile& file, std::string& error);

// Gives up a started file: the temporary file is removed.
void dropFile(NewFile& file);

// Opens `path` for text written from start to end: a character device (such as /dev/null) as it is,
// anything else as a regular file created or emptied. A symbolic link is not followed and nothing is
// waited for, so a FIFO is refused. On a failure, says what is wrong with `path` in `error`.
std::FILE* openTextFile(const std::string& path, std::string& error);
