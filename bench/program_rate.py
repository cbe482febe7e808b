#!/usr/bin/env python3
"""The whole program's instructions per second on a ROM that never draws, against bare cycles of the
same ROM, side by side.

The program (the release build's chip8) runs headless on the virtual clock, picks bench/roms/count.asm's
ROM with a scripted A and quits at a fixed frame. The ROM counts its passes and ends after a known
number of them on a word that is no instruction; from then on the program reports that word on every
pass. The program's rate is those passes over the time from the loader's "Size:" line to the first
report, both read as they arrive (standard output line-buffered by stdbuf). The bare rate is
mainloop_bench's BM_CountingRom: the same ROM's cycles, inlined as in the program. Each round runs
both, on the same core; the medians of the rounds and their ratio are printed.

Usage: program_rate.py [--build build/release] [--core 2] [--rounds 5]
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROUNDS_HIGH = 255  # as in count.asm
ROUNDS = ROUNDS_HIGH * 65536
COUNTED_PASSES = 6 * ROUNDS + 2 * (ROUNDS // 256) + 2 * (ROUNDS // 65536) - 1
SCAN_NS = 10_000  # what a pass costs on the virtual clock
PRESS_FRAME = 5  # the picker takes the ROM at this frame


def program_rate(build, core, folder):
    # Quits a few frames after the ROM's end, so that few reports follow it.
    quit_frame = PRESS_FRAME + (COUNTED_PASSES * SCAN_NS * 60) // 1_000_000_000 + 4
    script = folder / "input.txt"
    script.write_text(f"{PRESS_FRAME} A\n{PRESS_FRAME + 1}\n{quit_frame} QUIT\n")
    env = dict(os.environ, CHIP8_VIRTUAL_CLOCK="1", SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               CHIP8_SDCARD=str(build / "bench/card-count"), CHIP8_INPUT_SCRIPT=str(script))
    command = ["taskset", "-c", str(core), "stdbuf", "-oL", str(build / "src/chip8")]
    start = end = None
    reports = 0
    with subprocess.Popen(command, stdout=subprocess.PIPE, env=env) as program:
        for line in program.stdout:
            now = time.perf_counter()
            if line.startswith(b"Size:"):
                start = now
            elif line.startswith(b"Error: Unknown opcode"):
                end = end or now
                reports += 1
    if program.returncode != 0 or start is None or end is None:
        sys.exit(f"program_rate: the program did not run the ROM to its end (status {program.returncode})")
    return COUNTED_PASSES / (end - start), reports


def bare_rate(build, core):
    out = subprocess.run(["taskset", "-c", str(core), str(build / "bench/mainloop_bench"),
                          "--benchmark_filter=BM_CountingRom", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs or runs[0].get("error_occurred"):
        sys.exit("program_rate: BM_CountingRom failed")
    return runs[0]["items_per_second"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=pathlib.Path, default=pathlib.Path("build/release"))
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    programs, bares = [], []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(args.rounds):
            rate, reports = program_rate(args.build, args.core, pathlib.Path(folder))
            programs.append(rate)
            bares.append(bare_rate(args.build, args.core))
            print(f"program {rate / 1e6:7.1f} M/s ({reports} reports after the end)   "
                  f"bare cycles {bares[-1] / 1e6:7.1f} M/s   ratio {rate / bares[-1]:.3f}", flush=True)
    ratios = [p / b for p, b in zip(programs, bares)]
    print(f"median: program {statistics.median(programs) / 1e6:.1f} M/s, bare cycles "
          f"{statistics.median(bares) / 1e6:.1f} M/s, program / bare in a round {statistics.median(ratios):.3f} "
          f"(range {min(ratios):.3f} to {max(ratios):.3f}, {len(ratios)} rounds)")


if __name__ == "__main__":
    main()
