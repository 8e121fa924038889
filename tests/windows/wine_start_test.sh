#!/bin/sh
# Tests wine_start.sh with a stand-in for wine, one case per run:
#
#     wine_start_test.sh SCRATCH CASE
#
# The stand-in fails silently (status 1, nothing printed) as many times as
# the case says, then does what the case says: it prints a line on each
# stream and ends with a status, or prints on standard error and hangs, or
# writes a file past the wrapper's limit of 256 MiB.
# SCRATCH is a folder in the build tree for the case's files.
#
# A process is signalled only while its ID is sure to be its own: the
# wrapper, this script's child, while it cannot have ended (see the case
# errors-as-they-come). The stand-in is no child of this script, so it is
# never signalled: its hang ends when this script tells it to, or ends.
set -u
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
case=$2
work="$scratch/wine-start-test-$case"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

cat >"$work/wine" <<'STAND_IN'
#!/bin/sh
# Silent failed starts first, counted in a file; then the ending asked for.
count=$(cat "$WORK/starts" 2>/dev/null || echo 0)
echo $((count + 1)) >"$WORK/starts"
if [ "$count" -lt "$SILENT_FAILURES" ]; then
    exit 1
fi
echo "program: $*"
echo "program's error" >&2
if [ "$ENDING" = hang ]; then
    # Until the test writes a line to the FIFO "hold", or closes it by its
    # end, whichever way it ends: a hang no longer than the test's.
    : >"$WORK/hanging"
    read -r _ <"$WORK/hold"
    exit 0
fi
if [ "$ENDING" = runaway ]; then
    # One byte at the end of a file of 255 MiB, then of 257 MiB: sparse, so
    # that the files take no room. The wrapper's limit lets the first
    # through and stops the second (SIGXFSZ, status 153).
    for mebibytes in 255 257; do
        dd if=/dev/zero of="$WORK/runaway-$mebibytes" bs=1 count=1 \
            seek=$((mebibytes * 1048576 - 1)) 2>/dev/null
        echo "$mebibytes MiB: $?"
    done
    exit 0
fi
exit "$ENDING"
STAND_IN
chmod +x "$work/wine"

fail() {
    echo "FAILED ($case): $*"
    echo "standard output:"
    cat "$work/out"
    echo "standard error:"
    cat "$work/err"
    exit 1
}

# Runs the wrapper in the case's folder; sets `status`.
run() {
    (cd "$work" && WORK="$work" SILENT_FAILURES=$1 ENDING=$2 \
        sh "$here/wine_start.sh" "$work/wine" test.exe --flag >"$work/out" 2>"$work/err")
    status=$?
}

retries() { grep -c '^wine_start.sh: wine ended with status 1' "$work/err"; }

expect_passed_through() {
    [ "$(cat "$work/out")" = "program: test.exe --flag" ] || fail "the program's output did not come through"
    grep -qx "program's error" "$work/err" || fail "the program's standard error did not come through"
}

expect_no_scratch_left() {
    ! ls -d "$work"/wine-start.* >/dev/null 2>&1 || fail "its scratch folder was left behind"
}

case "$case" in
    no-failure | one-failure | two-failures)
        failures=$(case "$case" in no-failure) echo 0 ;; one-failure) echo 1 ;; *) echo 2 ;; esac)
        run "$failures" 0
        [ "$status" = 0 ] || fail "status $status after $failures silent failures, not 0"
        [ "$(retries)" = "$failures" ] || fail "$(retries) retries reported, not $failures"
        expect_passed_through
        ;;
    three-failures)
        run 3 0
        [ "$status" = 1 ] || fail "status $status after three silent failures, not 1"
        [ "$(retries)" = 2 ] || fail "$(retries) retries reported, not 2"
        [ "$(cat "$work/starts")" = 3 ] || fail "$(cat "$work/starts") starts, not 3"
        ;;
    other-status)
        for ending in 1 3 127; do
            rm -f "$work/starts"
            run 0 "$ending"
            [ "$status" = "$ending" ] || fail "status $status, not the program's $ending"
            [ "$(cat "$work/starts")" = 1 ] || fail "a start that printed was tried again"
            expect_passed_through
        done
        ;;
    file-limit)
        # Under a lower limit that the tests were given, which the wrapper
        # keeps, its own cannot be seen (status 77: skipped).
        given=$(ulimit -f)
        if [ "$given" != unlimited ] && [ "$given" -lt 524288 ]; then
            echo "skipped: the tests were given a limit on file sizes below 256 MiB (ulimit -f $given)"
            exit 77
        fi
        run 0 runaway
        [ "$status" = 0 ] || fail "status $status, not 0"
        grep -qx "255 MiB: 0" "$work/out" || fail "a file of 255 MiB was stopped"
        grep -qx "257 MiB: 153" "$work/out" || fail "a file of 257 MiB was not stopped by SIGXFSZ"
        [ ! -e "$work/runaway-257" ] || [ "$(wc -c <"$work/runaway-257")" -le 268435456 ] ||
            fail "the file grew past 256 MiB"
        rm -f "$work"/runaway-*
        ;;
    errors-as-they-come)
        # The program hangs after its first lines: both streams' lines are
        # through while it hangs. Sent SIGTERM, the wrapper ends once the
        # program does, with the status of SIGTERM (not the program's, 0) and
        # its scratch folder removed. The program hangs until this script
        # lets it go on the FIFO, which this script holds open for reading
        # and writing (so that neither side's open waits for the other): until
        # then the wrapper cannot end, and its ID is its own to signal.
        mkfifo "$work/hold" || fail "no FIFO could be made"
        exec 9<>"$work/hold"
        (cd "$work" && WORK="$work" SILENT_FAILURES=0 ENDING=hang \
            exec sh "$here/wine_start.sh" "$work/wine" test.exe --flag >"$work/out" 2>"$work/err") \
            9>&- &
        wrapper=$!
        for _ in $(seq 100); do
            [ -e "$work/hanging" ] && grep -qx "program's error" "$work/err" && break
            sleep 0.1
        done
        [ -e "$work/hanging" ] || { exec 9>&-; wait "$wrapper"; fail "the program did not start"; }
        expect_passed_through
        kill -TERM "$wrapper"
        echo go >&9
        exec 9>&-
        wait "$wrapper"
        status=$?
        [ "$status" = 143 ] || fail "status $status when stopped by SIGTERM, not 143"
        ;;
    *)
        echo "unknown case $case"
        exit 2
        ;;
esac
expect_no_scratch_left
echo "passed: $case"
