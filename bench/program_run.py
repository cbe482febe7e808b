#!/usr/bin/env python3
"""The running program on a private Xvfb, three measures of it (MEASURE, presents by default):

presents: with the machine otherwise busy, presents per second of a drawing ROM over a stretch of
seconds, when the picker's first frame was recorded, and the peak of resident memory. It starts the
CPU-heavy job (one `sha256sum /dev/zero` for each core, unless --hogs says how many), then the release
build's chip8 on the real clock, picking bench/roms/draw.asm's ROM with a scripted A and quitting after
the stretch and a few seconds more. The ROM presents a full frame at every refresh and beeps once for
every present; standard output is line-buffered by stdbuf, and the beeps are timed as they arrive.
Presents per second are the beeps from 2 s after the first one, over the stretch. The picker's first
frame is when the console text capture is first written: at the refresh that ends the first frame,
one tick (16.7 ms) after it was shown. Memory is the process's VmHWM, read until it ends.

startup: from exec to the first picture that the program's window gets on the X server (bench/xwatch.py),
for each --program (the build's chip8 unless named) and for its limit, the build's minimal_window (one
SDL window of the picker's size, presented once), run in turn, --runs times; each run's time over the
limit's in the same round, with the median and range of each. Each round runs them in a new order. And
the peak of resident memory (VmHWM) of each run half a second after its first picture (once the picker
has settled, under a window manager too), over the limit's.

idle: the CPU time that the picker takes while nothing changes on its screen, as a share of one core:
utime and stime of /proc/PID/stat over --seconds, from two seconds after its first picture; the X
server's beside it. Each --program in turn, --runs times.

Runs itself again under tests/with-xvfb.sh at the screen size asked for. With --wm (or --wm kept), under
tests/with-wm.sh there too: one openbox for the whole measure. With --wm fresh (startup and idle), a new
openbox is started for each run and ended after it, so that every start meets a window manager that
has just started, as at the start of a session. SDL_FRAMEBUFFER_ACCELERATION and the other settings of
the environment are passed on to the program.

Usage: program_run.py [--build build/release] [--screen 1280x720] [--wm [kept|fresh]] [--seconds S]
                      [--hogs N] [--runs N] [--program PATH ...] [presents|startup|idle]
"""
import argparse
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import signal
import statistics
import threading
import time

import xwatch

UNDER_XVFB = "CHIP8_RUN_UNDER_XVFB"
FIRST_PICTURE_TIMEOUT_S = 10
PRESS_FRAME = 5  # the picker takes the ROM at this frame
SETTLE_S = 2  # after the first beep, before the stretch counted
MEMORY_SETTLE_S = 0.5  # startup: after the first picture, before the peak of memory is read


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


def presents(args):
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


def end(process):
    """Asks the process to end as SIGTERM does, then makes sure it has."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def card_env(build):
    """The program on the draw ROM's card, with nothing scripted: the picker waits."""
    env = dict(os.environ, CHIP8_SDCARD=str(build / "bench/card-draw"))
    for name in ("CHIP8_VIRTUAL_CLOCK", "CHIP8_INPUT_SCRIPT", "CHIP8_CAPTURE_FRAMES", "CHIP8_CONSOLE_TEXT"):
        env.pop(name, None)
    return env


def first_picture(watcher, command, env):
    """Starts command; returns the running process and the seconds from exec to its first picture."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
    shown = watcher.first_picture(process.pid, FIRST_PICTURE_TIMEOUT_S)
    if shown is None:
        end(process)
        sys.exit(f"program_run: {command[0]} showed no picture within {FIRST_PICTURE_TIMEOUT_S} s")
    return process, shown - start


def span(values, unit=1, digits=1):
    return (f"median {statistics.median(values) * unit:.{digits}f} (range {min(values) * unit:.{digits}f} to "
            f"{max(values) * unit:.{digits}f})")


def wait_for_window_manager(watcher, runs=True):
    deadline = time.perf_counter() + 10
    while watcher.window_manager_runs() != runs:
        if time.perf_counter() > deadline:
            sys.exit(f"program_run: the window manager did not {'start' if runs else 'end'}")
        time.sleep(0.02)


class FreshWindowManager:
    """With --wm fresh, a new openbox around each run, once it has finished starting (as tests/with-wm.sh
    waits for it); otherwise nothing."""

    def __init__(self, args, watcher):
        self.fresh = args.wm == "fresh"
        self.watcher = watcher
        self.process = None

    def __enter__(self):
        if self.fresh:
            with tempfile.TemporaryDirectory() as folder:
                ready = pathlib.Path(folder) / "ready"
                self.process = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.perf_counter() + 10
                while not ready.exists() and time.perf_counter() < deadline:
                    time.sleep(0.01)
            wait_for_window_manager(self.watcher)
        return self

    def __exit__(self, *_):
        if self.process is not None:
            end(self.process)
            wait_for_window_manager(self.watcher, runs=False)


def setting(args):
    manager = {None: "no window manager", "kept": "under openbox, kept running",
               "fresh": "under openbox, started afresh for each run"}[args.wm]
    return f"screen {args.screen}, {manager}"


def peak_memory_kb(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def startup(args):
    build = args.build.resolve()
    limit = str(build / "bench/minimal_window")
    programs = args.program or [str(build / "src/chip8")]
    watcher = xwatch.FirstPicture()
    if args.wm == "kept":
        wait_for_window_manager(watcher)
    times = {command: [] for command in [limit, *programs]}
    memory = {command: [] for command in times}
    ratios = {program: [] for program in programs}
    env = card_env(build)
    rounds = random.Random(1)
    for _ in range(args.runs):
        # In a new order each round: what ran just before, and how it ended, then weighs on each alike.
        for command in rounds.sample(list(times), len(times)):
            with FreshWindowManager(args, watcher):
                process, seconds = first_picture(watcher, [command], env)
                time.sleep(MEMORY_SETTLE_S)
                memory[command].append(peak_memory_kb(process.pid))
                end(process)
            times[command].append(seconds)
        for program in programs:
            ratios[program].append(times[program][-1] / times[limit][-1])
    watcher.close()
    print(f"exec to first picture, {setting(args)}, {args.runs} rounds")
    for command, values in times.items():
        print(f"{command}: {span(values, 1000)} ms; peak resident memory {span(memory[command], 1 / 1024)} MiB")
    for program, values in ratios.items():
        print(f"{program} / minimal_window: {span(values, digits=2)}; memory "
              f"{statistics.median(memory[program]) / statistics.median(memory[limit]):.2f}")


def cpu_seconds(pid):
    """utime + stime of the process, all its threads, in seconds."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def x_server_pid():
    """The Xvfb that tests/with-xvfb.sh started beside this process or beside one of its parents."""
    ancestors = set()
    pid = os.getpid()
    while pid > 1:
        pid = int(pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
        ancestors.add(pid)
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            name, rest = stat.read_text().split(") ", 1)
        except OSError:
            continue
        if name.endswith("(Xvfb") and int(rest.split()[1]) in ancestors:
            return int(stat.parent.name)
    return None


def idle(args):
    build = args.build.resolve()
    programs = args.program or [str(build / "src/chip8")]
    watcher = xwatch.FirstPicture()
    if args.wm == "kept":
        wait_for_window_manager(watcher)
    server = x_server_pid()
    shares = {program: [] for program in programs}
    server_shares = {program: [] for program in programs}
    for _ in range(args.runs):
        for program in programs:
            with FreshWindowManager(args, watcher):
                process, _ = first_picture(watcher, [program], card_env(build))
                time.sleep(2)
                before = (time.perf_counter(), cpu_seconds(process.pid), cpu_seconds(server) if server else 0)
                time.sleep(args.seconds)
                after = (time.perf_counter(), cpu_seconds(process.pid), cpu_seconds(server) if server else 0)
                end(process)
            wall = after[0] - before[0]
            shares[program].append((after[1] - before[1]) / wall)
            server_shares[program].append((after[2] - before[2]) / wall)
    watcher.close()
    print(f"idle picker's CPU over {args.seconds} s, % of a core, {setting(args)}, {args.runs} rounds")
    for program in programs:
        print(f"{program}: {span(shares[program], 100)} %; the X server: {span(server_shares[program], 100)} %")


def missing(args):
    """The first program that the measure would start and that is not there, if any."""
    build = args.build.resolve()
    programs = args.program if args.program and args.measure != "presents" else [str(build / "src/chip8")]
    if args.measure == "startup":
        programs = [*programs, str(build / "bench/minimal_window")]
    return next((program for program in programs if shutil.which(program) is None), None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("measure", nargs="?", choices=["presents", "startup", "idle"], default="presents")
    parser.add_argument("--build", type=pathlib.Path, default=pathlib.Path("build/release"))
    parser.add_argument("--screen", default="1280x720")
    parser.add_argument("--wm", nargs="?", const="kept", choices=["kept", "fresh"],
                        help="under a window manager (openbox): one kept running (the default), or one started "
                             "afresh for each run (startup and idle)")
    parser.add_argument("--seconds", type=int, help="presents: 30 s counted (default); idle: 10 s")
    parser.add_argument("--hogs", type=int)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--program", action="append", help="startup and idle: a chip8 binary, once for each")
    args = parser.parse_args()
    if args.wm == "fresh" and args.measure == "presents":
        parser.error("--wm fresh is for startup and idle, which start the program once a run")
    if args.seconds is None:
        args.seconds = 10 if args.measure == "idle" else 30
    if (program := missing(args)) is not None:
        sys.exit(f"program_run: no such program: {program}")
    if os.environ.get(UNDER_XVFB) != args.screen:
        root = pathlib.Path(__file__).resolve().parent.parent
        env = dict(os.environ, **{UNDER_XVFB: args.screen})
        wm = [str(root / "tests/with-wm.sh")] if args.wm == "kept" else []
        sys.exit(subprocess.run([str(root / "tests/with-xvfb.sh"), args.screen, *wm, sys.executable, *sys.argv],
                                env=env).returncode)
    {"presents": presents, "startup": startup, "idle": idle}[args.measure](args)


if __name__ == "__main__":
    main()
