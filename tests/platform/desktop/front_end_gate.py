#!/usr/bin/env python3
"""Fails when the front end or main includes a header of a platform layer's implementation
(src/platform/<platform>/), directly or through another header: they may include the layer's shared
header (src/platform/api/) alone. Every header they include is listed by the compiler itself, with the
flags the build compiles them with, from the build's compile_commands.json.

Usage: front_end_gate.py BUILD_DIR SOURCE_DIR [--probe FILE]
With --probe, FILE is checked in their place, with the flags of the front end's first file.
"""
import argparse
import json
import pathlib
import shlex
import subprocess
import sys

# The flags that make the compiler write an object or a dependency file of its own.
WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
ALONE = {"-c", "-MD", "-MMD"}


def headers(command, directory):
    """The files other than system headers that the compile reads, as the compiler lists them."""
    words = shlex.split(command)
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in WITH_VALUE:
            skip = True
        elif word not in ALONE:
            kept.append(word)
    out = subprocess.run(kept + ["-MM"], cwd=directory, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"front_end_gate: the compiler could not list the headers of {kept[-1]}:\n{out.stderr}")
    listed = out.stdout.split(":", 1)[1].replace("\\\n", " ").split()
    return [(pathlib.Path(directory) / name).resolve() for name in listed]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("source")
    parser.add_argument("--probe")
    args = parser.parse_args()
    source = pathlib.Path(args.source).resolve()
    platform = source / "src" / "platform"
    entries = json.loads((pathlib.Path(args.build) / "compile_commands.json").read_text())

    def front(entry):
        file = pathlib.Path(entry["file"]).resolve()
        return file == source / "src" / "main.cpp" or (source / "src" / "frontend") in file.parents

    checked = [e for e in entries if front(e)]
    if not checked:
        sys.exit("front_end_gate: the build compiles no file of the front end or main")
    if args.probe:
        first = checked[0]
        probe = str(pathlib.Path(args.probe).resolve())
        checked = [dict(first, file=probe, command=first["command"].replace(first["file"], probe))]
    found = []
    for entry in checked:
        for header in headers(entry["command"], entry["directory"]):
            inside = platform in header.parents and (platform / "api") not in header.parents
            if inside:
                found.append(f"{entry['file']} includes {header.relative_to(source)}")
    for line in sorted(set(found)):
        print(f"front_end_gate: {line}, a header of a platform layer's implementation")
    print(f"front_end_gate: {len(checked)} files checked, {len(set(found))} includes refused")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
