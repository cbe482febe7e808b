#!/usr/bin/env bash
# Installs from Debian's archive what the project needs (run as root): install-deps.sh [--quiet] [SET]
#   run   what building and running the program needs;
#   test  that and what the tests, the checks and the benchmarks need (the default);
#   cross Debian's AArch64 cross compiler, user-mode emulation, and the arm64 GoogleTest and SDL2
#         packages beside the host's own (multiarch), for the checks for the console's CPU.
# The packages are the ones the release it runs on has, as apt says: where a package's name differs
# between releases, the first of its names that apt knows. apt's output is kept in
# build/logs/install-SET.log. With --quiet it goes there alone: one line names the release and says
# what apt set up, and names the log; a failure shows the log's end. Nothing is done, and nothing
# printed, when the set is installed already.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quiet=0
if [ "${1:-}" = --quiet ]; then
    quiet=1
    shift
fi
if [ $# -gt 1 ]; then
    echo "usage: install-deps.sh [--quiet] [run|test|cross]" >&2
    exit 2
fi
set_name=${1:-test}

# make: GCC's link-time optimisation (the run and release builds) runs its parallel jobs through it;
# without it each such link warns and runs them one after the other. console-setup-linux: the bitmap
# console font that the picker's text is drawn in. e2fsprogs: chattr, with which the test command's own
# test makes a folder read-only to root (a minimal root has it no longer after Debian 12). An entry a|b
# is the first of a and b that the release has; CLANG stands for the major version of the clang that
# apt installs.
run=(
    g++ make cmake ninja-build pkg-config
    libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
    xvfb xauth
)
test=(
    "${run[@]}"
    git clang "libclang-rt-dev|libclang-rt-CLANG-dev" clang-format
    libgtest-dev libbenchmark-dev libsdl2-image-dev libxdamage1
    python3 python3-pil python3-pyfuse3 fuse3 openbox e2fsprogs
    nodejs npm
)
cross=(
    cmake ninja-build g++-aarch64-linux-gnu "qemu-user-static|qemu-user"
    libgtest-dev:arm64 libsdl2-dev:arm64
)
case "$set_name" in
run) packages=("${run[@]}") ;;
test) packages=("${test[@]}") ;;
cross) packages=("${cross[@]}") ;;
*)
    echo "usage: install-deps.sh [--quiet] [run|test|cross]" >&2
    exit 2
    ;;
esac

export DEBIAN_FRONTEND=noninteractive
if [ "$set_name" = cross ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
fi

# A package counts as there when it is installed or an installed package provides it (a node.js build
# of another origin provides npm, and Debian's npm cannot be installed beside it).
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' | sed -n 's/^ii *|//p' | tr ',' '\n' |
    sed 's/ *(.*//; s/^ *//')
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || grep -qxF "$1" <<<"$provided"
}
known() {
    [[ $(apt-cache policy "$1" 2>/dev/null) == *"Candidate: "[^\(]* ]]
}
# The release's package for each entry: missing, those not installed yet; unknown, the entries of which
# apt knows no name (all of them before the first apt-get update of a fresh machine).
resolve() {
    local clang entry name names found
    clang=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
    missing=()
    unknown=()
    for entry in "${packages[@]}"; do
        IFS='|' read -ra names <<<"${entry//CLANG/$clang}"
        found=
        for name in "${names[@]}"; do
            if installed "$name"; then
                found=installed
                break
            fi
        done
        if [ -z "$found" ]; then
            for name in "${names[@]}"; do
                if known "$name"; then
                    missing+=("$name")
                    found=known
                    break
                fi
            done
        fi
        [ -n "$found" ] || unknown+=("$entry")
    done
}
resolve
[ ${#missing[@]} -gt 0 ] || [ ${#unknown[@]} -gt 0 ] || exit 0

release=$(. /etc/os-release && echo "${PRETTY_NAME:-$ID}")
install() {
    # Another apt run on the machine may hold the lock for a while; wait for it rather than fail.
    apt-get update -qq -o DPkg::Lock::Timeout=300 || return
    resolve
    if [ ${#unknown[@]} -gt 0 ]; then
        echo "install-deps: $release has no package for: ${unknown[*]//|/ or }"
        return 100
    fi
    [ ${#missing[@]} -eq 0 ] ||
        apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}"
}
harmless="install-deps: the 'Exec format error' lines of libglib2.0-0:arm64 are harmless: its install\
 script runs arm64 tools that only make caches for arm64 GLib programs, and none runs here"

log=$root/build/logs/install-$set_name.log
mkdir -p "${log%/*}"
shown=${log#"$PWD"/}
status=0
if [ $quiet -eq 1 ]; then
    install >"$log" 2>&1 </dev/null || status=$?
else
    # Run in this shell, not in a pipeline's, so that what it resolved is seen after it.
    install > >(tee "$log") 2>&1 || status=$?
    wait $!
fi
if grep -q 'Exec format error' "$log"; then
    echo "$harmless" >>"$log"
    [ $quiet -eq 1 ] || echo "$harmless"
fi
if [ $status -ne 0 ]; then
    [ $quiet -eq 0 ] || tail -n 30 "$log"
    echo "install-deps: the $set_name set: apt-get failed on $release (status $status); its log: $shown" >&2
    exit $status
fi
set_up=$(grep -c '^Setting up ' "$log" || true)
asked="${#missing[@]} packages"
[ ${#missing[@]} -ne 1 ] || asked="1 package"
[ $quiet -eq 0 ] || echo "install-deps: the $set_name set: $asked for $release, apt set up $set_up" \
    "with what they need; apt's log: $shown"
