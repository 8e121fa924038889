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
wine=$1
shift
output=$(mktemp)
errors=$(mktemp)
try=1
while :; do
    status=0
    "$wine" "$@" >"$output" 2>"$errors" || status=$?
    if [ "$status" = 1 ] && [ ! -s "$output" ] && [ ! -s "$errors" ] && [ "$try" -lt 3 ]; then
        try=$((try + 1))
        echo "wine_start.sh: wine ended with status 1 before the program ran, printing nothing; try $try of 3" >&2
        continue
    fi
    break
done
cat "$output"
cat "$errors" >&2
rm -f "$output" "$errors"
exit "$status"
