#!/usr/bin/env bash
# Runs each fuzz target of the sanitizer build for the given number of seconds (default 60), starting
# from its committed seeds. New inputs go to a scratch folder so the committed corpus stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

# The sanitizer runtime names the functions a run reaches through a symbolizer. Its default is LLVM's,
# at a path that Debian fills only with LLVM's own tools, which clang does not bring: where that one is
# missing, binutils' addr2line does the work, in place of a warning that no symbolizer could be run.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
    ASAN_SYMBOLIZER_PATH=$(command -v "$(clang -print-prog-name=llvm-symbolizer)" addr2line | head -n 1) || true
    export ASAN_SYMBOLIZER_PATH
fi

for target in build/asan/fuzz/*_fuzz; do
    name=$(basename "$target")
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp -r "fuzz/corpus/${name%_fuzz}/." "$scratch/"
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$scratch"
    rm -rf "$scratch"
done
