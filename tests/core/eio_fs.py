#!/usr/bin/python3
"""A read-only file system of files whose reads fail, for the ROM loader's test.

Usage: eio_fs.py MOUNTPOINT

Serves two regular files of 128 bytes each:
  eio-at-once.ch8   every read fails with EIO
  eio-partway.ch8   a read that starts in the first 64 bytes returns those bytes (0x00, 0x01, ...)
                    up to byte 64 and no further; a read that starts at byte 64 or later fails
                    with EIO
Runs in the foreground until it is unmounted (fusermount -u / umount MOUNTPOINT) or sent SIGINT /
SIGTERM. Page caching is off (direct_io), so every read(2) reaches this process. Built on pyfuse3,
libfuse3's binding, which Debian has in every release (python3-pyfuse3).
"""
import errno
import os
import signal
import stat
import sys

try:
    import pyfuse3
    import trio
except ImportError:
    sys.exit("eio_fs: pyfuse3 is missing (Debian: python3-pyfuse3)")

SIZE = 128
GOOD = 64
# name -> (inode, bytes that read cleanly)
FILES = {b"eio-at-once.ch8": (pyfuse3.ROOT_INODE + 1, 0), b"eio-partway.ch8": (pyfuse3.ROOT_INODE + 2, GOOD)}
GOOD_BY_INODE = {inode: good for inode, good in FILES.values()}


class EioFs(pyfuse3.Operations):
    async def getattr(self, inode, ctx=None):
        attr = pyfuse3.EntryAttributes()
        attr.st_ino = inode
        if inode == pyfuse3.ROOT_INODE:
            attr.st_mode, attr.st_nlink = stat.S_IFDIR | 0o555, 2
        elif inode in GOOD_BY_INODE:
            attr.st_mode, attr.st_nlink, attr.st_size = stat.S_IFREG | 0o444, 1, SIZE
        else:
            raise pyfuse3.FUSEError(errno.ENOENT)
        return attr

    async def lookup(self, parent_inode, name, ctx=None):
        if parent_inode != pyfuse3.ROOT_INODE or name not in FILES:
            raise pyfuse3.FUSEError(errno.ENOENT)
        return await self.getattr(FILES[name][0])

    async def opendir(self, inode, ctx):
        if inode != pyfuse3.ROOT_INODE:
            raise pyfuse3.FUSEError(errno.ENOTDIR)
        return inode

    async def readdir(self, fh, start_id, token):
        # Each entry's id is its place plus one: the next readdir starts after it.
        for place, (name, (inode, _)) in enumerate(FILES.items()):
            if place >= start_id and not pyfuse3.readdir_reply(token, name, await self.getattr(inode), place + 1):
                break

    async def open(self, inode, flags, ctx):
        if inode not in GOOD_BY_INODE:
            raise pyfuse3.FUSEError(errno.ENOENT)
        if flags & os.O_ACCMODE != os.O_RDONLY:
            raise pyfuse3.FUSEError(errno.EROFS)
        # direct_io: no page cache, so the kernel does not read ahead past what the caller asked for
        # and a failed read is not hidden behind a cached page.
        return pyfuse3.FileInfo(fh=inode, direct_io=True)

    async def read(self, fh, off, size):
        good = GOOD_BY_INODE[fh]
        if off >= good:
            raise pyfuse3.FUSEError(errno.EIO)
        # A short read up to the good part's end: the caller's next read starts past it and fails.
        return bytes(range(off, min(off + size, good)))


async def serve():
    # SIGINT and SIGTERM end the loop; the mount is taken down after it.
    async with trio.open_nursery() as nursery:

        async def on_signal():
            with trio.open_signal_receiver(signal.SIGINT, signal.SIGTERM) as signals:
                async for _ in signals:
                    pyfuse3.terminate()
                    return

        nursery.start_soon(on_signal)
        await pyfuse3.main()
        nursery.cancel_scope.cancel()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    options = set(pyfuse3.default_options) | {"fsname=eio_fs", "ro"}
    try:
        pyfuse3.init(EioFs(), sys.argv[1], options)
    except RuntimeError as error:  # libfuse said why on standard error
        sys.exit(f"eio_fs: mounting failed ({error})")
    try:
        trio.run(serve)
    finally:
        pyfuse3.close(unmount=True)


if __name__ == "__main__":
    main()
