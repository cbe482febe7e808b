#!/usr/bin/python3
"""A read-only file system of files whose reads fail, for the ROM loader's test.

Usage: eio_fs.py MOUNTPOINT

Serves two regular files of 128 bytes each:
  eio-at-once.ch8   every read fails with EIO
  eio-partway.ch8   a read that starts in the first 64 bytes returns those bytes (0x00, 0x01, ...)
                    up to byte 64 and no further; a read that starts at byte 64 or later fails
                    with EIO
Runs in the foreground until it is unmounted (fusermount -u / umount MOUNTPOINT) or sent SIGINT /
SIGTERM. Page caching is off (direct_io), so every read(2) reaches this process.
"""
import errno
import os
import stat
import sys

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy names it so
except ImportError:
    try:
        from fuse import FUSE, FuseOSError, Operations  # the name elsewhere
    except ImportError:
        sys.exit("eio_fs: fusepy is missing (Debian: python3-fusepy)")

SIZE = 128
GOOD = 64
FILES = {"eio-at-once.ch8": 0, "eio-partway.ch8": GOOD}  # name -> bytes that read cleanly


class EioFs(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o555, "st_nlink": 2}
        if path[1:] in FILES:
            return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": SIZE}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", ".."] + list(FILES)

    def open(self, path, flags):
        if path[1:] not in FILES:
            raise FuseOSError(errno.ENOENT)
        if flags & os.O_ACCMODE != os.O_RDONLY:
            raise FuseOSError(errno.EROFS)
        return 0

    def read(self, path, size, offset, fh):
        good = FILES[path[1:]]
        if offset >= good:
            raise FuseOSError(errno.EIO)
        # A short read up to the good part's end: the caller's next read starts past it and fails.
        return bytes(range(offset, min(offset + size, good)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # direct_io: no page cache, so the kernel does not read ahead past what the caller asked for and
    # a failed read is not hidden behind a cached page.
    try:
        FUSE(EioFs(), sys.argv[1], foreground=True, nothreads=True, ro=True, direct_io=True)
    except RuntimeError as error:  # libfuse said why on standard error
        sys.exit(f"eio_fs: mounting failed (libfuse status {error})")


if __name__ == "__main__":
    main()
