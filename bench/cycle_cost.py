#!/usr/bin/env python3
"""Instructions a cycle of the arithmetic loop takes, counted by callgrind: on the machine, and on the
plain interpreter it is measured against (bench/plain_machine.h), each as the program runs its machine.
Each count is the difference between a run of 2N cycles and one of N, over N, so that start-up and
tear-down cancel out; callgrind's counts repeat exactly from run to run.

Usage: cycle_cost.py [--cycles 200000] [--build build/release] [--program PATH ...]
    --program names a cycle_count of another build, again for each, to count two builds side by side;
    the plain interpreter is counted from the first.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def instructions(program, which, cycles):
    with tempfile.TemporaryDirectory() as scratch:
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={scratch}/out",
                              program, which, str(cycles)], capture_output=True, text=True)
    found = re.search(r"Collected\s*:\s*(\d+)", run.stderr)
    if run.returncode != 0 or found is None:
        sys.exit(f"cycle_cost: {program} {which} {cycles} failed:\n{run.stderr}")
    return int(found.group(1))


def per_cycle(program, which, cycles):
    return (instructions(program, which, 2 * cycles) - instructions(program, which, cycles)) / cycles


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cycles", type=int, default=200000)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--program", action="append")
    args = parser.parse_args()
    programs = args.program or [os.path.join(args.build, "bench", "cycle_count")]
    plain = per_cycle(programs[0], "plain", args.cycles)
    print(f"{'plain interpreter':40s} {plain:6.2f} instructions a cycle")
    for program in programs:
        machine = per_cycle(program, "machine", args.cycles)
        print(f"{program:40s} {machine:6.2f} instructions a cycle, {machine / plain:.3f} x the plain one's")


if __name__ == "__main__":
    main()
