#!/usr/bin/env bash
# The README's two commands on fresh minimal roots of Debian releases (as root, on a Debian host):
#   distro-check.sh RELEASE...     for example: distro-check.sh trixie sid
# Each root is made with debootstrap (its minimal variant) from the archive mirror the host's own apt
# uses, gets the tree without its git history, and runs in it, as root, the run command headless and
# then the test command. A release that the host's debootstrap has no script for is made with sid's,
# as a release newer than the host's debootstrap is. The roots run one after the other: a root's work
# is mostly the compiler's, which already takes every core, so on a small machine two side by side
# save little time, and load each other's timing-sensitive tests.
# The test command runs whole, the fuzzers' minute included; FUZZ_SECONDS, which it honours, can cut
# that short where time is short, as the fuzzers' minutes test the code rather than the release.
#
# One line per release. Each root's logs (its run command's and test command's output, and the test
# command's own logs) are kept in build/logs/distro/RELEASE/. The base that debootstrap makes is kept
# in build/distro/ for a day and unpacked afresh for each run; the root is removed after its run.
# Everything a root mounts lives in a mount namespace of its own and every process it starts in a PID
# namespace of its own, so that neither outlives the run, whatever ends it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/distro
logs=$root/build/logs/distro

duration() {
    if [ "$1" -ge 60 ]; then
        printf '%dm %02ds' $(($1 / 60)) $(($1 % 60))
    else
        printf '%ds' "$1"
    fi
}

# Inside the root's own namespaces (the script runs itself so): the mounts a root needs, then the two
# commands. The mounts end with the namespace; the trap takes them down first all the same.
if [ "${1:-}" = --inside ]; then
    dir=$2
    trap 'umount -R "$dir/dev" "$dir/proc" "$dir/tmp" 2>/dev/null || true' EXIT
    mount -t proc proc "$dir/proc"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
    # The devices the commands use, the host's own (FUSE's for the ROM loader's failing-read test),
    # a private pseudo-terminal instance and shared memory.
    mount -t tmpfs -o mode=755,nosuid tmpfs "$dir/dev"
    for node in null zero full random urandom tty fuse; do
        [ -e "/dev/$node" ] || continue
        touch "$dir/dev/$node"
        mount --bind "/dev/$node" "$dir/dev/$node"
    done
    mkdir "$dir/dev/pts" "$dir/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$dir/dev/pts"
    ln -s pts/ptmx "$dir/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dir/dev/shm"
    ln -s /proc/self/fd "$dir/dev/fd"
    ln -s /proc/self/fd/0 "$dir/dev/stdin"
    ln -s /proc/self/fd/1 "$dir/dev/stdout"
    ln -s /proc/self/fd/2 "$dir/dev/stderr"
    in_root=(chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin FUZZ_SECONDS="$3")

    # A snapshot of the archive may carry a Release file past its Valid-Until date; a root made from
    # it has no newer one to wait for.
    "${in_root[@]}" apt-get update -qq >"$4/apt-update.log" 2>&1 || true
    if grep -q 'is expired\|no longer valid' "$4/apt-update.log"; then
        echo 'Acquire::Check-Valid-Until "false";' >"$dir/etc/apt/apt.conf.d/99check-valid-until"
        echo "expired"
    fi
    status=0
    start=$SECONDS
    "${in_root[@]}" bash -c 'cd /src && exec bash scripts/run.sh' >"$4/run.log" 2>&1 </dev/null || status=$?
    echo "run $status $((SECONDS - start))"
    status=0
    start=$SECONDS
    "${in_root[@]}" bash -c 'cd /src && exec bash scripts/test.sh' >"$4/test.log" 2>&1 </dev/null || status=$?
    echo "test $status $((SECONDS - start))"
    exit 0
fi

if [ $# -eq 0 ]; then
    echo "usage: distro-check.sh RELEASE..." >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "distro-check: run it as root: debootstrap, chroot and mount need it" >&2
    exit 2
fi
if ! command -v debootstrap >/dev/null; then
    apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

# The mirror the host's apt takes its own release from.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(SITE)' |
    awk -v r="$codename" '$1 == "deb" && $2 == r { print $3; exit }')
mirror=${mirror:-http://deb.debian.org/debian}

# The base of one release: debootstrap's root, as a tar made once a day.
base() {
    local release=$1 script=/usr/share/debootstrap/scripts/$1
    [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
    local tar=$work/$release-base.tar key="$release $mirror $script"
    if [ -f "$tar" ] && [ "$(cat "$tar.key" 2>/dev/null)" = "$key" ] &&
        [ -n "$(find "$tar" -mmin -1440)" ]; then
        return
    fi
    local fresh=$work/$release-base
    rm -rf "$fresh" "$tar" "$tar.key"
    mkdir -p "$fresh"
    debootstrap --variant=minbase "$release" "$fresh" "$mirror" "$script" >"$logs/$release/debootstrap.log" 2>&1
    tar -C "$fresh" -cf "$tar.part" .
    rm -rf "$fresh"
    echo "$key" >"$tar.key"
    mv "$tar.part" "$tar"
}

# steps_that RESULT LOG: the titles of the test command's steps with that result, from its table.
steps_that() {
    [ -f "$2" ] || return 0
    sed -n '/^== summary/,$p' "$2" | awk -F'  +' -v r="$1" '$2 == r && $1 != "total" { print $1 }' |
        paste -sd ';' | sed 's/;/; /g'
}

check() {
    local release=$1 start=$SECONDS
    local dir=$work/$release-root log=$logs/$release
    rm -rf "$log"
    mkdir -p "$log"
    if ! base "$release"; then
        echo "distro-check: $release: debootstrap failed; its log: ${log#"$root"/}/debootstrap.log"
        return 1
    fi
    if findmnt -rn -o TARGET | grep -qF "$dir"; then
        echo "distro-check: $release: something is still mounted in $dir" >&2
        return 1
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -C "$dir" -xf "$work/$release-base.tar"
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    # The host's own local certificate authorities, which the root's ca-certificates takes in when it
    # is installed: the root reaches what the host reaches, through a proxy the host trusts, say.
    if [ -d /usr/local/share/ca-certificates ]; then
        mkdir -p "$dir/usr/local/share/ca-certificates"
        cp -r /usr/local/share/ca-certificates/. "$dir/usr/local/share/ca-certificates/"
    fi
    mkdir "$dir/src"
    tar -C "$root" --exclude=./.git --exclude=./build -cf - . | tar -C "$dir/src" -xf -

    local said
    said=$(unshare --mount --pid --fork --kill-child -- bash "$0" --inside "$dir" "${FUZZ_SECONDS:-60}" "$log") ||
        true
    cp -r "$dir/src/build/logs" "$log/test-logs" 2>/dev/null || true
    rm -rf "$dir"

    local run_status=none run_time=0 test_status=none test_time=0
    read -r _ run_status run_time < <(grep '^run ' <<<"$said" || echo "run none 0")
    read -r _ test_status test_time < <(grep '^test ' <<<"$said" || echo "test none 0")
    local result=passed
    [ "$run_status" = 0 ] && [ "$test_status" = 0 ] || result=failed
    # The test command's steps that did not pass, and those it skipped, from its summary table.
    local failed skipped
    failed=$(steps_that failed "$log/test.log")
    skipped=$(steps_that skipped "$log/test.log")
    local valid="" cut="${FUZZ_SECONDS:+; the fuzzers cut to $FUZZ_SECONDS s each}"
    ! grep -qx expired <<<"$said" || valid=", its archive's Release past Valid-Until"
    echo "distro-check: $release: $result in $(duration $((SECONDS - start))):" \
        "run.sh status $run_status ($(duration "$run_time")), test.sh status $test_status" \
        "($(duration "$test_time")${failed:+; failed: $failed}${skipped:+; skipped: $skipped}$cut)$valid;" \
        "logs: ${log#"$root"/}/"
    [ $result = passed ]
}

mkdir -p "$work" "$logs"
failed=0
for release in "$@"; do
    check "$release" || failed=$((failed + 1))
done
[ $failed -eq 0 ]
