#!/bin/sh
# Runs a Windows test program under wine: the emulator of the Windows
# cross-build's test programs, `wine_start.sh WINE PROGRAM ARGUMENTS...`.
#
# Now and then (here about once in several thousand starts) wine exits with
# status 1 before the program runs, having printed nothing; the same program
# with the same arguments then passes when started again. Every test program
# prints its first line as soon as it runs, so such a start is told apart
# from a failure of the program: it is tried again, at most twice, and each
# retry is reported on standard error, which ctest keeps in its log. Any
# other ending, and the third silent one, gives wine's own status.
#
# Standard output and standard error go through as they come, so that a test
# that hangs until ctest kills it still shows how far it got; a copy of each
# tells whether anything was printed. The copies are kept in a folder in the
# working folder (ctest's is in the build tree), removed on every way out
# that a script can see: ctest's SIGKILL at a test's time limit leaves it
# there, with the build.
#
# No file written under it may grow past 256 MiB (ulimit -f counts blocks of
# 512 bytes in a POSIX shell), so that a test program, or a rycheck.exe it
# starts, that writes without end stops there instead of filling the disk;
# nor past a lower limit that the tests were given, which stays.
wine=$1
shift
limit=$(ulimit -f)
if [ "$limit" = unlimited ] || [ "$limit" -gt 524288 ]; then
    ulimit -f 524288
fi
scratch=$(mktemp -d "$PWD/wine-start.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
try=1
while :; do
    rm -f "$scratch/status"
    {
        {
            "$wine" "$@" 2>&1 1>&3 3>&-
            echo $? >"$scratch/status"
        } | tee "$scratch/errors" >&2
    } 3>&1 | tee "$scratch/output"
    status=$(cat "$scratch/status" 2>/dev/null) || status=1
    if [ "$status" = 1 ] && [ ! -s "$scratch/output" ] && [ ! -s "$scratch/errors" ] && [ "$try" -lt 3 ]; then
        try=$((try + 1))
        echo "wine_start.sh: wine ended with status 1 before the program ran, printing nothing; try $try of 3" >&2
        continue
    fi
    break
done
exit "$status"
