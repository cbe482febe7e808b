#!/usr/bin/env python3
"""Ratios of benchmarks measured side by side: runs a Google Benchmark program again and again, pinned
to one core, each run timing every benchmark named once; takes each ratio within each run, where the
two times share the machine's state of the moment, and prints the median over the runs and the range.
Absolute times on a shared machine drift between runs; the ratios drift much less.

Usage: ratios.py [--core 2] [--runs 15] [--min-time 0.1] PROGRAM --ratio A B [--ratio A B ...]
    A and B are benchmarks' names as the program prints them, e.g. --ratio ArithmeticLoop FetchDecodeFloor
    for the first's time over the second's.
"""
import argparse
import json
import re
import statistics
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--min-time", default="0.1")
    parser.add_argument("program")
    parser.add_argument("--ratio", nargs=2, action="append", required=True, metavar=("A", "B"))
    args = parser.parse_args()
    pairs = args.ratio
    names = sorted({name for pair in pairs for name in pair})
    pattern = "^(" + "|".join(re.escape(name) for name in names) + ")$"
    ratios = {tuple(pair): [] for pair in pairs}
    times = {name: [] for name in names}
    for _ in range(args.runs):
        out = subprocess.run(["taskset", "-c", str(args.core), args.program, f"--benchmark_filter={pattern}",
                              f"--benchmark_min_time={args.min_time}", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True).stdout
        run = {b["run_name"]: b["real_time"] for b in json.loads(out)["benchmarks"]
               if b.get("run_type") == "iteration" and not b.get("error_occurred")}
        missing = [name for name in names if name not in run]
        if missing:
            sys.exit(f"ratios: no time for {', '.join(missing)}")
        for name in names:
            times[name].append(run[name])
        for a, b in ratios:
            ratios[(a, b)].append(run[a] / run[b])
    for name in names:
        print(f"{name:40s} median {statistics.median(times[name]):10.3f} (range {min(times[name]):.3f} to "
              f"{max(times[name]):.3f})")
    for (a, b), values in ratios.items():
        print(f"{a} / {b}: median {statistics.median(values):.3f} (range {min(values):.3f} to "
              f"{max(values):.3f}, {len(values)} runs)")


if __name__ == "__main__":
    main()
