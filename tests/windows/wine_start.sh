#!/bin/sh
# Runs a Windows test program under wine: the emulator of the Windows
# cross-build's test programs, `wine_start.sh WINE PROGRAM ARGUMENTS...`.
#
# Now and then (here about once in several thousand starts) wine exits with
# status 1 before the program runs, having printed nothing; the same program
# with the same arguments then passes when started again. Every test program
# prints its first line as soon as it runs, so such a start is told apart
# from a failure of the program: it is tried again, at most twice, and each
# retry is reported on standard error, which ctest keeps in its log.
#
# Standard output goes through as it comes, so that a test that hangs until
# ctest kills it still shows how far it got; a copy tells whether anything
# was printed. Standard error is held back until the start is judged.
wine=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
try=1
while :; do
    { "$wine" "$@" 2>"$scratch/errors"; echo $? >"$scratch/status"; } | tee "$scratch/output"
    status=$(cat "$scratch/status")
    if [ "$status" = 1 ] && [ ! -s "$scratch/output" ] && [ ! -s "$scratch/errors" ] && [ "$try" -lt 3 ]; then
        try=$((try + 1))
        echo "wine_start.sh: wine ended with status 1 before the program ran, printing nothing; try $try of 3" >&2
        continue
    fi
    break
done
cat "$scratch/errors" >&2
exit "$status"
