#include "platform/desktop/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Tries for a temporary name no other file has, such as one left by a run that was killed.
constexpr int kTemporaryNameTries = 100;

} // namespace

bool startFile(int folder, const std::string& name, NewFile& out, std::string& error) {
    // The rename would replace a link, a FIFO or a socket that another program may rely on; only a
    // regular file, an earlier capture, is replaced. Whatever is put there after this look is
    // replaced by the rename, never written through.
    struct stat info = {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    out.folder = folder;
    out.name = name;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTemporaryNameTries; ++attempt) {
        out.temporary = "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part";
        fd = openat(folder, out.temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    out.file = fdopen(fd, "wb");
    if (out.file == nullptr) {
        error = std::strerror(errno);
        close(fd);
        unlinkat(folder, out.temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool finishFile(NewFile& file, std::string& error) {
    bool done = std::fflush(file.file) == 0 && std::ferror(file.file) == 0;
    int reason = errno;
    // On the disk before it has the name, so that not even a crash of the machine can leave the name
    // on a part of the file.
    if (done && fsync(fileno(file.file)) != 0) {
        done = false;
        reason = errno;
    }
    if (std::fclose(file.file) != 0 && done) {
        done = false;
        reason = errno;
    }
    file.file = nullptr;
    if (done && renameat(file.folder, file.temporary.c_str(), file.folder, file.name.c_str()) != 0) {
        done = false;
        reason = errno;
    }
    if (!done) {
        unlinkat(file.folder, file.temporary.c_str(), 0);
        error = std::strerror(reason);
    }
    return done;
}

void dropFile(NewFile& file) {
    if (file.file != nullptr) {
        std::fclose(file.file);
        file.file = nullptr;
    }
    unlinkat(file.folder, file.temporary.c_str(), 0);
}

std::FILE* openTextFile(const std::string& path, std::string& error) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat info = {};
    if (fd < 0) {
        // The open decides what is refused; this look only says why.
        const bool found = lstat(path.c_str(), &info) == 0;
        if (found && S_ISLNK(info.st_mode)) {
            error = path + " is a symbolic link";
        } else if (found && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
            error = path + " is neither a regular file nor a character device";
        } else {
            error = "cannot create " + path;
        }
        return nullptr;
    }
    if (fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))) {
        close(fd);
        error = path + " is neither a regular file nor a character device";
        return nullptr;
    }
    // Text to a terminal then waits for it, as any program's output does.
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if ((S_ISCHR(info.st_mode) || ftruncate(fd, 0) == 0) && flags >= 0 &&
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        file = fdopen(fd, "w");
    }
    if (file == nullptr) {
        close(fd);
        error = "cannot create " + path;
    }
    return file;
}
