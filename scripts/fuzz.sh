#!/usr/bin/env bash
# Runs each fuzz target of the sanitizer build for the given number of seconds (default 60), starting
# from its committed seeds. New inputs go to a scratch folder so the committed corpus stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

for target in build/asan/fuzz/*_fuzz; do
    name=$(basename "$target")
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp -r "fuzz/corpus/${name%_fuzz}/." "$scratch/"
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$scratch"
    rm -rf "$scratch"
done
