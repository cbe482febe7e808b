#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine (as root): installs what it needs, then checks the
# formatting and the hosted CI's workflows, builds and tests the development build, checks the desktop
# layer's layering and the console icon, builds and tests the sanitizer build, runs the fuzzer for a
# minute from the committed seeds, smoke-runs the benchmarks, and runs scripts/run.sh headless. Last,
# the cross build for the console's CPU and its tests under emulation, and, where DEVKITPRO names an
# installed console toolchain, the console build, its package read back and the console layer's tests.
# Works in a git checkout and in a copy of the tree that is not one.
#
# Each step prints one line, and its output goes to a log of its own in build/logs/test/; a step that
# fails shows its log's end as well. A step that needs one that did not pass is skipped. The run ends
# with a table of every step, its result, its time and the tests it ran, and fails if any step failed.
set -uo pipefail
cd "$(dirname "$0")/.."

logs=build/logs/test
rm -rf "$logs"
mkdir -p "$logs"

titles=()
results=()
times=()
counts=()
declare -A outcome

# A step's line for the table: what it ran, as counted by the step itself.
tally() {
    echo "tally: $*"
}

# The tests that the CTest runs in this step's log ran, summed.
ctest_count() {
    grep -oE 'tests failed out of [0-9]+' "$log" | awk '{ s += $5 } END { print s + 0 }'
}

duration() {
    if [ "$1" -ge 60 ]; then
        printf '%dm %02ds' $(($1 / 60)) $(($1 % 60))
    else
        printf '%ds' "$1"
    fi
}

# step NAME TITLE [NEEDED...]: runs the function NAME, unless a step it needs (by name) did not pass.
step() {
    local name=$1 title=$2
    shift 2
    local log
    log=$logs/$(printf %02d $((${#titles[@]} + 1)))-$name.log
    local result=passed status=0 start=$SECONDS count=- need
    for need in "$@"; do
        [ "${outcome[$need]:-}" = passed ] || result=skipped
    done
    if [ $result = skipped ]; then
        echo "== $title: skipped, as a step it needs did not pass"
    else
        printf '== %s ... ' "$title"
        (
            set -euo pipefail
            "$name"
        ) >"$log" 2>&1 </dev/null
        status=$?
        count=$(sed -n 's/^tally: //p' "$log" | tail -n 1)
        local skip
        skip=$(sed -n 's/^== .* skipped: //p' "$log" | head -n 1)
        if [ $status -ne 0 ]; then
            result=failed
            echo "failed (status $status), $(duration $((SECONDS - start)))"
            tail -n 40 "$log"
            echo "== its whole log: $log"
        elif [ -n "$skip" ]; then
            result=skipped
            echo "skipped: $skip"
        else
            echo "passed, $(duration $((SECONDS - start)))${count:+, $count}"
        fi
    fi
    outcome[$name]=$result
    titles+=("$title")
    results+=("$result")
    times+=("$(duration $((SECONDS - start)))")
    counts+=("${count:--}")
}

# A package set, its one line shown in the table.
packages() {
    local said
    said=$(bash scripts/install-deps.sh --quiet "$1")
    echo "$said"
    tally "${said#"install-deps: the $1 set: "}"
}

packages_test() {
    packages test
}

packages_cross() {
    packages cross
}

formatting() {
    # The committed sources in a checkout; every source in a copy of the tree that is not one.
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0
    fi >"$logs/formatted"
    xargs -0 clang-format --dry-run --Werror <"$logs/formatted"
    tally "$(tr -cd '\0' <"$logs/formatted" | wc -c) files"
}

workflows() {
    bash scripts/check-workflows.sh
    # With no validator to be had, the check fails at its guard, and says so.
    local cache status=0 said
    cache=$(mktemp -d)
    local offline=(npm_config_cache="$cache" npm_config_registry=http://127.0.0.1:9/
        npm_config_fetch_retries=0 npm_config_fetch_timeout=10000)
    said=$(env "${offline[@]}" bash scripts/check-workflows.sh 2>&1) || status=$?
    rm -rf "$cache"
    said=$(tail -n 1 <<<"$said")
    echo "with no registry: status $status, $said"
    [ $status -eq 1 ]
    [[ $said == "check-workflows: the validator did not reject a job with no runs-on for that reason"* ]]
    tally "$(find .github/workflows -name '*.yml' | wc -l) workflows, and the guard with no registry"
}

dev() {
    cmake --workflow --preset dev
    tally "$(ctest_count) tests"
}

layers() {
    /usr/bin/python3 scripts/include-graph.py src/platform/desktop \
        --objects build/dev/src/platform/desktop/CMakeFiles/platform.dir --dot build/dev/desktop-layer.dot
    tally "$(find src/platform/desktop -name '*.cpp' | wc -l) units"
}

icon() {
    /usr/bin/python3 scripts/make-icon.py src/platform/console/icon.txt "$logs/icon.jpg"
    cmp "$logs/icon.jpg" src/platform/console/icon.jpg
}

asan() {
    cmake --workflow --preset asan
    tally "$(ctest_count) tests"
}

fuzzing() {
    bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
    tally "$(awk '/^stat::number_of_executed_units:/ { s += $2 } END { print s + 0 }' "$log") inputs"
}

benchmarks() {
    # The link-time optimiser's warnings are not the compiler's, so -Werror does not stop the build on
    # them: the build must print none.
    cmake --workflow --preset release 2>&1 | tee "$logs/release-build.log"
    if grep -i -E 'warning|note:' "$logs/release-build.log"; then
        echo "the release build printed warnings" >&2
        exit 1
    fi
    local b runs=0
    for b in build/release/bench/*_bench; do
        "$b" --benchmark_min_time=0.01 2>&1 | tee "$logs/${b##*/}.txt"
        runs=$((runs + $("$b" --benchmark_list_tests=true 2>/dev/null | wc -l)))
    done
    if grep -q 'Library was built as DEBUG' "$logs"/*_bench.txt; then
        echo "test.sh: 'Library was built as DEBUG' is harmless: Debian builds Google Benchmark with its" \
            "own checks on, which cost every measure alike, and a smoke run keeps no timings"
    fi
    tally "$runs benchmarks"
}

run_sh() {
    headless=(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh)
    here=$PWD

    echo "== an assembly source is assembled, and runs headless"
    wrote=$("${headless[@]}" roms/catch.asm | tail -n 1)
    echo "$wrote"
    [ "$wrote" = "Wrote: picker-0.png rom-0.png " ]

    echo "== a folder of ROMs runs headless, and leaves its captures"
    wrote=$("${headless[@]}" build/run/card/switch/roms/chip8 | tail -n 1)
    echo "$wrote"
    [ "$wrote" = "Wrote: picker-0.png picker-1.png rom-0.png rom-1.png " ]

    echo "== a ROM that does not load is named with the program's line, and the demo fails"
    roms=$(mktemp -d)
    head -c 3585 /dev/zero >"$roms/big.ch8"
    status=0
    said=$("${headless[@]}" "$roms/big.ch8" 2>&1 >/dev/null) || status=$?
    echo "$said"
    [ "$status" -eq 1 ]
    [ "$said" = "run.sh: big.ch8 did not load: Error: Rom too large" ]

    echo "== a ROM pack's folder: what is no ROM is left out in one line, a name with a newline runs once,"
    echo "   and of a ROM that repeats an unknown instruction the first lines are kept, and counted"
    cp roms/keypad.asm "$roms/"
    echo "notes" >"$roms/notes.txt"
    echo ": main" >"$roms/game.8o"
    printf '\xf0\x20\x12\x00' >"$roms/flood.ch8" # F020, then a jump back to it
    cp build/run/card/switch/roms/chip8/catch.ch8 "$roms/two"$'\n'"lines.ch8"
    said=$("${headless[@]}" "$roms")
    echo "$said"
    grep -qx 'run.sh: left out, as no ROM: big.ch8 (over 3584 bytes), game.8o, notes.txt' <<<"$said"
    flood=$(sed -n 's|^run.sh: flood.ch8 printed [0-9]* lines; the first 1000 are in ||p' <<<"$said")
    wc -lc "$flood"
    [ "$(wc -l <"$flood")" -eq 1001 ] && [ "$(wc -c <"$flood")" -lt 100000 ]
    wrote="Wrote: picker-0.png picker-1.png picker-2.png rom-0.png rom-1.png rom-2.png "
    [ "$(tail -n 1 <<<"$said")" = "$wrote" ]
    rm -rf "${flood%/*}"

    echo "== a relative name that starts with -, and a build with nothing to do: one line for the build"
    cp roms/catch.asm "$roms/-rf.asm"
    said=$(cd "$roms" && env -u DISPLAY -u WAYLAND_DISPLAY bash "$here/scripts/run.sh" -rf.asm)
    echo "$said"
    [ "$(wc -l <<<"$said")" -eq 3 ]
    [ "$(head -n 1 <<<"$said")" = "run.sh: the program in build/run/ is up to date" ]
    [ "$(tail -n 1 <<<"$said")" = "Wrote: picker-0.png rom-0.png " ]
    rm -rf "$(sed -n 's/.*captures go to //p' <<<"$said")"

    echo "== a FIFO given as a source is refused, rather than left to block the assembler"
    mkfifo "$roms/fifo.asm"
    status=0
    said=$(timeout 60 "${headless[@]}" "$roms/fifo.asm" 2>&1 >/dev/null) || status=$?
    echo "$said"
    [ "$status" -eq 2 ]
    [ "$said" = "run.sh: neither a regular file nor a folder: $roms/fifo.asm" ]

    echo "== Ctrl-C during the demo ends it at once, with its X server and the program"
    # Sent to the demo's own process group, as a terminal sends it, with SIGINT's default restored
    # for a test command started with it ignored.
    /usr/bin/python3 -c 'import os, signal, sys; os.setsid(); signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' "${headless[@]}" build/run/card/switch/roms/chip8 >"$roms/said" 2>&1 &
    demo=$!
    for _ in $(seq 300); do
        out=$(sed -n 's/.*captures go to //p' "$roms/said")
        [ -z "$out" ] || [ ! -e "$out/output-0.txt" ] || break
        sleep 0.1
    done
    sleep 1
    kill -INT -- "-$demo"
    for _ in $(seq 100); do
        kill -0 -- "-$demo" 2>/dev/null || break
        sleep 0.1
    done
    status=0
    if kill -0 -- "-$demo" 2>/dev/null; then
        status="still running"
        kill -KILL -- "-$demo"
        wait "$demo" || true
    else
        wait "$demo" || status=$?
    fi
    cat "$roms/said"
    next=$([ -e "$out/output-1.txt" ] && echo ran || echo "did not run")
    echo "10 s after the signal at most: $status; the next ROM $next"
    [ "$status" = 130 ] && [ ! -e "$out/output-1.txt" ]
    rm -rf "$out"

    echo "== with a display: the card's path is short in the picker, relative settings still hold, and one"
    echo "   line ends the run"
    printf '30 QUIT\n' >"$roms/input.txt"
    said=$(cd "$roms" && CHIP8_INPUT_SCRIPT=input.txt CHIP8_CAPTURE_FRAMES=20 CHIP8_CONSOLE_TEXT=console.txt \
        "$here/tests/with-xvfb.sh" 1280x720 bash "$here/scripts/run.sh" "$here/roms/keypad.asm")
    echo "$said"
    grep -m 1 -x ' *card/switch/roms/chip8/keypad.ch8' "$roms/console.txt"
    [ -f "$roms/frame-000020.png" ]
    [ "$(tail -n 1 <<<"$said")" = \
        "run.sh: the program ended with status 0 (docs/behaviour.md says what each status means)" ]
    rm -rf "$roms"
    tally "8 runs"
}

cross() {
    bash scripts/cross-check.sh
    tally "$(ctest_count) tests"
}

console() {
    bash scripts/console-check.sh
    # Skipped without a toolchain, with no tests run.
    if grep -q 'tests failed out of' "$log"; then
        tally "$(ctest_count) tests"
    fi
}

step packages_test "packages: the test set"
step packages_cross "packages: the cross set (adds the arm64 architecture)"
step formatting "formatting" packages_test
step workflows "the hosted CI's workflows" packages_test
step dev "development build" packages_test
step layers "the desktop layer's units form layers, with no circle" dev
step icon "the console package's icon is the one its source draws" packages_test
step asan "sanitizer build" packages_test
step fuzzing "fuzzing" asan
step benchmarks "benchmarks (smoke run)" packages_test
step run_sh "run.sh, headless" packages_test
step cross "cross build for the console's CPU" packages_test packages_cross
step console "the console build, its package and its layer's tests" packages_test packages_cross

width=4
for title in "${titles[@]}"; do
    [ ${#title} -le $width ] || width=${#title}
done
failed=0
echo
echo "== summary (logs in $logs/)"
printf "%-${width}s  %-7s  %7s  %s\n" step result time tests
for i in "${!titles[@]}"; do
    printf "%-${width}s  %-7s  %7s  %s\n" "${titles[$i]}" "${results[$i]}" "${times[$i]}" "${counts[$i]}"
    [ "${results[$i]}" != failed ] || failed=$((failed + 1))
done
total=passed
[ $failed -eq 0 ] || total=failed
printf "%-${width}s  %-7s  %7s\n" total $total "$(duration "$SECONDS")"
[ $failed -eq 0 ]
