#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine (as root): installs what it needs, then checks the
# formatting and the hosted CI's workflows, builds and tests the development build, checks the desktop
# layer's layering and the console icon, builds and tests the sanitizer build, runs each of the two
# fuzz targets for a minute from the committed seeds, smoke-runs the benchmarks, and runs scripts/run.sh
# headless and on a private display. Last, the cross build for the console's CPU and its tests under
# emulation, and, where DEVKITPRO names an installed console toolchain, the console build, its package
# read back and the console layer's tests.
# Works in a git checkout and in a copy of the tree that is not one.
#
# Each step prints one line, and its output goes to a log of its own in build/logs/test/; a step that
# fails shows what failed in its log (the failures of the tests and the compiler, and the tests' names),
# then its log's end. A step that needs one that did not pass is skipped, and so is a step that says it
# skips itself. A step whose CTest run stopped before all of its tests ran has failed. The run ends with
# a table of every step, its result, its time and the tests it ran, and fails if any step failed.
# Sourced, as its own test does, it only defines its functions.
set -uo pipefail

logs=build/logs/test

titles=()
results=()
times=()
counts=()
declare -A outcome

# A step's report to step(), on the descriptor 3 that step() opens for it: what it ran, as counted by
# the step itself, for the table; or why it skipped itself.
tally() {
    echo "ran $*" >&3
}

skip() {
    echo "skipped $*" >&3
}

# tests_ran LOG CTEST-ARGS...: the tests of the CTest runs in LOG, one a CTEST-ARGS in order (each the
# arguments that name its tests, as one word), summed. A run that stopped before all of its tests had
# run, as one interrupted does, fails: it ends with no summary, or one that counts fewer tests.
tests_ran() {
    local log=$1 sum=0 i=0 args listed
    shift
    local ran
    mapfile -t ran < <(grep -oE 'tests failed out of [0-9]+$' "$log" | awk '{ print $5 }')
    if [ ${#ran[@]} -ne $# ]; then
        echo "test.sh: ${#ran[@]} of $# CTest runs came to their summary; the rest stopped early" >&2
        return 1
    fi
    for args in "$@"; do
        # shellcheck disable=SC2086 # the run's arguments, a word each
        listed=$(ctest $args -N | sed -n 's/^Total Tests: //p')
        if [ "${ran[$i]}" != "$listed" ]; then
            echo "test.sh: the CTest run of $args ran ${ran[$i]} of its $listed tests" >&2
            return 1
        fi
        sum=$((sum + listed))
        i=$((i + 1))
    done
    echo "$sum"
}

# What failed in a failed step's log, first: GoogleTest's failures with the lines that say them, the
# compiler's errors, Python's failed tests and this script's own lines, then the names of the tests that
# failed, as GoogleTest and CTest list them. Then the log's end, where what stopped the step is.
show_failure() {
    local log=$1
    local failures
    failures=$(
        grep -E -A5 -e ': Failure$' -e ': error: ' -e '^(FAIL|ERROR): ' "$log" | head -n 40
        grep -E '^test\.sh: ' "$log" | head -n 10
        grep -E -e '^\[  FAILED  \] [^ ]+\.[^ ]+' "$log" | awk '!seen[$0]++' | head -n 20
        sed -n '/^The following tests FAILED:$/,/^Errors while running CTest$/p' "$log" | head -n 20
    )
    if [ -n "$failures" ]; then
        echo "== what failed:"
        echo "$failures"
    fi
    echo "== the end of its log:"
    tail -n 40 "$log"
    echo "== its whole log: $log"
}

duration() {
    if [ "$1" -ge 60 ]; then
        printf '%dm %02ds' $(($1 / 60)) $(($1 % 60))
    else
        printf '%ds' "$1"
    fi
}

# step NAME TITLE [NEEDED...]: runs the function NAME with its log's name as its argument, unless a step
# it needs (by name) did not pass. Its output goes to the log, its report (tally, skip) to its own file.
step() {
    local name=$1 title=$2
    shift 2
    local log
    log=$logs/$(printf %02d $((${#titles[@]} + 1)))-$name.log
    local result=passed status=0 start=$SECONDS count=- need report said=
    for need in "$@"; do
        [ "${outcome[$need]:-}" = passed ] || result=skipped
    done
    if [ $result = skipped ]; then
        echo "== $title: skipped, as a step it needs did not pass"
    else
        printf '== %s ... ' "$title"
        report=$(mktemp)
        # shellcheck disable=SC2094 # the step reads back what it wrote to its log
        (
            set -euo pipefail
            "$name" "$log"
        ) >"$log" 2>&1 3>"$report" </dev/null
        status=$?
        said=$(tail -n 1 "$report")
        rm -f "$report"
        if [ $status -ne 0 ]; then
            result=failed
            echo "failed (status $status), $(duration $((SECONDS - start)))"
            show_failure "$log"
        elif [[ $said == "skipped "* ]]; then
            result=skipped
            echo "skipped: ${said#skipped }"
        else
            count=${said#ran }
            echo "passed, $(duration $((SECONDS - start)))${count:+, $count}"
        fi
    fi
    outcome[$name]=$result
    titles+=("$title")
    results+=("$result")
    times+=("$(duration $((SECONDS - start)))")
    counts+=("${count:--}")
}

# A fresh, empty folder for this run's logs, or the run stops here: a log left by an earlier run must
# never be shown as this one's.
fresh_logs() {
    local removed probe
    removed=$(rm -rf "$logs" 2>&1)
    if ! mkdir -p "$logs" || [ -n "$(ls -A "$logs")" ] || ! probe=$(mktemp "$logs/probe.XXXXXX" 2>/dev/null) ||
        ! rm -f "$probe"; then
        echo "test.sh: cannot make a fresh folder $logs for this run's logs${removed:+ (${removed#rm: })}" >&2
        return 1
    fi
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
    local log=$1 ran
    cmake --workflow --preset dev
    ran=$(tests_ran "$log" "--preset dev")
    tally "$ran tests"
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
    local log=$1 ran
    cmake --workflow --preset asan
    ran=$(tests_ran "$log" "--preset asan")
    tally "$ran tests"
}

fuzzing() {
    local log=$1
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
    local log=$1 ran
    bash scripts/cross-check.sh
    ran=$(tests_ran "$log" "--preset cross-aarch64")
    tally "$ran tests"
}

console() {
    local log=$1 ran
    # Without a toolchain the check says in one line what it skips, and runs nothing.
    if [ -z "${DEVKITPRO:-}" ]; then
        skip "$(bash scripts/console-check.sh | sed 's/^== console checks skipped: //')"
        return
    fi
    bash scripts/console-check.sh
    ran=$(tests_ran "$log" "--test-dir build/console-tests -L console")
    tally "$ran tests"
}

main() {
    cd "$(dirname "$0")/.." || exit 1
    fresh_logs || exit 1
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
    step run_sh "run.sh, headless and on a display" packages_test
    step cross "cross build for the console's CPU" packages_test packages_cross
    step console "the console build, its package and its layer's tests" packages_test packages_cross

    width=4
    for title in "${titles[@]}"; do
        [ ${#title} -le "$width" ] || width=${#title}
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
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main "$@"
fi
