#!/usr/bin/env python3
"""Prints the dependency graph of a source folder's units in Graphviz's dot language, and fails when
units depend on each other in a circle.

A unit is a header and its implementation file (name.h and name.cpp). A unit depends on another when
one of its files includes the other's header, and, given the folder's object files, when its object
uses a symbol that the other's object defines: that also finds a circle hidden behind a header that
several files implement. Headers from outside the folder are left out.

Usage: include-graph.py FOLDER [--objects OBJECT_FOLDER] [--dot OUTPUT.dot]
"""
import argparse
import pathlib
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def graph(folder):
    files = sorted(p for p in folder.iterdir() if p.suffix in (".h", ".cpp"))
    units = {p.stem for p in files}
    edges = {u: set() for u in units}
    for path in files:
        for name in INCLUDE.findall(path.read_text()):
            # A unit's header, named from the source root (platform/desktop/clock.h) or bare.
            target = pathlib.Path(name)
            here = target.parent == pathlib.Path(".") or folder.resolve().as_posix().endswith(
                "/" + target.parent.as_posix())
            if here and target.stem in units and target.stem != path.stem and (folder / target.name).exists():
                edges[path.stem].add(target.stem)
    return edges


def symbols(obj, *flags):
    out = subprocess.run(["nm", "--format=posix", *flags, str(obj)], capture_output=True, text=True,
                         check=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


def add_symbol_edges(edges, objects):
    defined, used = {}, {}
    for obj in objects.glob("*.o"):
        unit = obj.name.split(".")[0]
        if unit in edges:
            defined[unit] = symbols(obj, "--defined-only", "--extern-only")
            used[unit] = symbols(obj, "--undefined-only")
    for unit, needs in used.items():
        for other, has in defined.items():
            if other != unit and needs & has:
                edges[unit].add(other)


def circle(edges):
    """A circle of units as a list, or None."""
    state = {}

    def visit(unit, trail):
        state[unit] = "open"
        for other in sorted(edges[unit]):
            if state.get(other) == "open":
                return trail[trail.index(other):] + [other]
            if other not in state:
                found = visit(other, trail + [other])
                if found:
                    return found
        state[unit] = "done"
        return None

    for unit in sorted(edges):
        if unit not in state:
            found = visit(unit, [unit])
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--objects", type=pathlib.Path)
    parser.add_argument("--dot", type=pathlib.Path)
    args = parser.parse_args()
    folder = args.folder
    edges = graph(folder)
    if args.objects:
        objects = list(args.objects.glob("*.o"))
        if not objects:
            sys.exit(f"{args.objects}: no object files")
        add_symbol_edges(edges, args.objects)
    lines = ["digraph includes {", "  rankdir=BT;", "  node [shape=box, fontname=monospace];"]
    for unit in sorted(edges):
        lines.append(f'  "{unit}";')
        for other in sorted(edges[unit]):
            lines.append(f'  "{unit}" -> "{other}";')
    lines.append("}")
    dot = "\n".join(lines) + "\n"
    if args.dot:
        args.dot.write_text(dot)
    else:
        sys.stdout.write(dot)
    found = circle(edges)
    if found:
        sys.exit(f"{folder}: units depend on each other in a circle: {' -> '.join(found)}")


if __name__ == "__main__":
    main()
