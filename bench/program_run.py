#!/usr/bin/env python3
"""The running program on a private Xvfb with the machine otherwise busy: presents per second of a
drawing ROM over a stretch of seconds, when the picker's first frame was recorded, and the peak of
resident memory.

Runs itself again under tests/with-xvfb.sh at the screen size asked for. There it starts the CPU-heavy
job (one `sha256sum /dev/zero` for each core, unless --hogs says how many), then the release build's
chip8 on the real clock, picking bench/roms/draw.asm's ROM with a scripted A and quitting after the
stretch and a few seconds more. The ROM presents a full frame at every refresh and beeps once for
every present; standard output is line-buffered by stdbuf, and the beeps are timed as they arrive.
Presents per second are the beeps from 2 s after the first one, over the stretch. The picker's first
frame is when the console text capture is first written: at the refresh that ends the first frame,
one tick (16.7 ms) after it was shown. Memory is the process's VmHWM, read until it ends.

SDL_FRAMEBUFFER_ACCELERATION and the other settings of the environment are passed on to the program.

Usage: program_run.py [--build build/release] [--screen 1280x720] [--seconds 30] [--hogs N]
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

UNDER_XVFB = "CHIP8_RUN_UNDER_XVFB"
PRESS_FRAME = 5  # the picker takes the ROM at this frame
SETTLE_S = 2  # after the first beep, before the stretch counted


def watch(pid, console, seen):
    """Until the process ends: when the console text was first written, and the peak resident memory."""
    status = pathlib.Path(f"/proc/{pid}/status")
    while True:
        if "console" not in seen and console.exists() and console.stat().st_size > 0:
            seen["console"] = time.perf_counter()
        try:
            for line in status.read_text().splitlines():
                if line.startswith("VmHWM:"):
                    seen["hwm_kb"] = int(line.split()[1])
        except OSError:
            return
        time.sleep(0.005 if "console" not in seen else 0.1)


def run(args):
    build = args.build.resolve()
    hogs = [subprocess.Popen(["sha256sum", "/dev/zero"], stdout=subprocess.DEVNULL)
            for _ in range(args.hogs if args.hogs is not None else os.cpu_count())]
    try:
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            quit_frame = PRESS_FRAME + (args.seconds + SETTLE_S + 3) * 60
            (folder / "input.txt").write_text(f"{PRESS_FRAME} A\n{PRESS_FRAME + 1}\n{quit_frame} QUIT\n")
            console = folder / "console.txt"
            env = dict(os.environ, CHIP8_SDCARD=str(build / "bench/card-draw"),
                       CHIP8_INPUT_SCRIPT=str(folder / "input.txt"), CHIP8_CONSOLE_TEXT=str(console))
            env.pop("CHIP8_VIRTUAL_CLOCK", None)
            time.sleep(1)  # the job at full load before the program starts
            start = time.perf_counter()
            program = subprocess.Popen(["stdbuf", "-oL", str(build / "src/chip8")], stdout=subprocess.PIPE,
                                       env=env)
            seen = {}
            watcher = threading.Thread(target=watch, args=(program.pid, console, seen))
            watcher.start()
            beeps = [time.perf_counter() for line in program.stdout if line.startswith(b"Beep!")]
            program.wait()
            watcher.join()
    finally:
        for hog in hogs:
            hog.kill()
            hog.wait()
    if program.returncode != 0 or not beeps or "console" not in seen:
        sys.exit(f"program_run: the program did not run as expected (status {program.returncode}, "
                 f"{len(beeps)} beeps, console text {'seen' if 'console' in seen else 'not written'})")
    begin = beeps[0] + SETTLE_S
    counted = [t for t in beeps if begin <= t < begin + args.seconds]
    rate = len(counted) / args.seconds
    worst = max(b - a for a, b in zip(counted, counted[1:]))
    acceleration = os.environ.get("SDL_FRAMEBUFFER_ACCELERATION", "unset")
    print(f"screen {args.screen}, SDL_FRAMEBUFFER_ACCELERATION {acceleration}, beside {len(hogs)} x sha256sum")
    print(f"presents: {rate:.3f}/s over {args.seconds} s ({100 * (rate - 60) / 60:+.2f} % of 60), "
          f"longest gap between beeps as read {1000 * worst:.1f} ms")
    print(f"picker's first frame recorded {1000 * (seen['console'] - start):.0f} ms after start")
    print(f"peak resident memory {seen.get('hwm_kb', 0) / 1024:.1f} MiB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=pathlib.Path, default=pathlib.Path("build/release"))
    parser.add_argument("--screen", default="1280x720")
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--hogs", type=int)
    args = parser.parse_args()
    if os.environ.get(UNDER_XVFB) != args.screen:
        root = pathlib.Path(__file__).resolve().parent.parent
        env = dict(os.environ, **{UNDER_XVFB: args.screen})
        sys.exit(subprocess.run([str(root / "tests/with-xvfb.sh"), args.screen, sys.executable, *sys.argv],
                                env=env).returncode)
    run(args)


if __name__ == "__main__":
    main()
