#!/usr/bin/env python3
"""The Windows build's wait at the end of a run, in a console, under wine.

Wine gives a program started on a pseudo-terminal a console, so this host
program runs rycheck.exe on one, the way a user in a console window would,
in a folder of its own under SCRATCH:

    console_wait_test.py WINE RYCHECK_EXE EXAMPLES_DIR EXPECTED_OUTPUT SCRATCH CASE

where CASE is one of
    in-console       the command processor's pause follows the report and
                     waits; one key ends the run with status 0
    output-to-file   with standard output to a file there is no prompt and
                     no wait
    output-to-nul    nor with standard output to the NUL device, which
                     Windows' own check for a terminal counts as one
    input-from-file  nor with standard input from a file, the output in the
                     console
    no-reads-file    reads.txt missing: the console shows the listing and
                     the message, and the run ends with status 1
    reader-gone      no console: standard output a pipe whose reader has
                     gone is a failed write, status 1 (as elsewhere, where
                     SIGPIPE ends it)

In every case standard error, a file of its own, stays empty: rycheck writes
nothing there.

Wine draws its console with escape sequences between the characters, spaces
as cursor moves included, so the text is compared without them and without
spaces.
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

PROMPT = "Pressanykeytocontinue"
SECONDS = 30
ERRORS = "standard-error.txt"


def plain(raw, encoding="latin-1"):
    """What the console showed, without escape sequences, carriage returns or spaces."""
    text = raw.decode(encoding, errors="replace")
    text = re.sub(r"\x1b\[[0-9;?]*[ -/]*[@-~]", "", text)
    text = re.sub(r"\x1b[@-_]", "", text)
    return text.replace("\r", "").replace(" ", "")


class Console:
    """rycheck.exe under wine on a pseudo-terminal, in a folder of its own."""

    def __init__(self, wine, command, folder, output_file=None, input_file=None):
        self.raw = b""
        self.errors = os.path.join(folder, ERRORS)
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.dup2(os.open(ERRORS, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 2)
            if output_file:
                out = os.open(output_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.dup2(out, 1)
            if input_file:
                os.dup2(os.open(input_file, os.O_RDONLY), 0)
            os.execvp(wine, [wine] + command)

    def read_until(self, wanted, seconds):
        """Reads what the console shows until its plain text holds `wanted`."""
        deadline = time.monotonic() + seconds
        while wanted not in plain(self.raw) and time.monotonic() < deadline:
            if not self.read_some(0.1):
                break
        return wanted in plain(self.raw)

    def read_some(self, seconds):
        ready, _, _ = select.select([self.terminal], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.terminal, 4096)
        except OSError:  # the terminal's other side has closed
            return False
        self.raw += data
        return bool(data)

    def ended(self):
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        return None if pid == 0 else status

    def wait(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            status = self.ended()
            if status is not None:
                self.check_standard_error()
                return os.waitstatus_to_exitcode(status)
            self.read_some(0.1)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        return "still running after %d s" % seconds

    def check_standard_error(self):
        with open(self.errors, "rb") as f:
            errors = f.read()
        if errors:
            fail("standard error is not empty: %r" % errors[:1000], self)


def fail(why, console):
    print("FAILED:", why)
    print("the console showed (plain):", repr(plain(console.raw)))
    print("the console showed (raw):", repr(console.raw))
    sys.exit(1)


def windows_path(path):
    """The path as wine shows it to Windows programs: the Unix root is Z:."""
    return "Z:" + path.replace("/", "\\")


def in_console(wine, program, folder, report):
    console = Console(wine, [program], folder)
    if not console.read_until(report + PROMPT, SECONDS):
        fail("no pause prompt right after the report", console)
    time.sleep(1)
    if console.ended() is not None:
        fail("the run ended before a key was pressed", console)
    os.write(console.terminal, b"k")
    status = console.wait(SECONDS)
    if status != 0:
        fail("after a key: status %s, not 0" % status, console)


def ends_without_a_key(console, why):
    """The run ends by itself with status 0 and shows no prompt."""
    status = console.wait(SECONDS)
    if status != 0:
        fail("status %s, not 0, with no key pressed, %s" % (status, why), console)
    if PROMPT in plain(console.raw):
        fail("a pause prompt " + why, console)


def output_to_file(wine, program, folder, report):
    console = Console(wine, [program], folder, output_file="output.txt")
    ends_without_a_key(console, "with the output in a file")
    with open(os.path.join(folder, "output.txt"), "rb") as f:
        output = f.read().decode("latin-1").replace("\r\n", "\n")
    if plain(output.encode("latin-1")) != report:
        print("output.txt:", repr(output))
        fail("output.txt is not the report", console)


def output_to_nul(wine, program, folder, report):
    # Only the command processor knows the name NUL.
    console = Console(wine, ["cmd", "/c", windows_path(program) + " >NUL"], folder)
    ends_without_a_key(console, "with the output to NUL")
    if "Vector" in plain(console.raw):
        fail("the report reached the console, not NUL", console)


def input_from_file(wine, program, folder, report):
    console = Console(wine, [program], folder, input_file="reads.txt")
    if not console.read_until(report, SECONDS):
        fail("the report did not reach the console", console)
    ends_without_a_key(console, "with the input from a file")


def no_reads_file(wine, program, folder, report):
    os.remove(os.path.join(folder, "reads.txt"))
    console = Console(wine, [program], folder)
    status = console.wait(SECONDS)
    if status != 1:
        fail("status %s, not 1, without reads.txt" % status, console)
    # The console may show the message's tab as a cursor move.
    listing = report[:report.index("Genome:")]
    shown = plain(console.raw).rstrip("\t\n")
    if not shown.endswith(listing + "Thereadfilecouldnotbeopened.Checkthelocation."):
        fail("not the listing, then the message, at the end", console)


def reader_gone(wine, program, folder, report):
    reader, writer = os.pipe()
    os.close(reader)
    run = subprocess.run([wine, program], cwd=folder, stdin=subprocess.DEVNULL, stdout=writer,
                         stderr=subprocess.PIPE, timeout=SECONDS)
    os.close(writer)
    if run.returncode != 1 or run.stderr:
        print("FAILED: status %s, not 1, and standard error %r, not empty"
              % (run.returncode, run.stderr))
        sys.exit(1)


def main():
    wine, case = sys.argv[1], sys.argv[6]
    program, examples, expected, scratch = (os.path.abspath(path) for path in sys.argv[2:6])
    with open(expected, "rb") as f:
        report = plain(f.read())
    os.makedirs(scratch, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="console-", dir=scratch)
    try:
        for name in ("genome_file.txt", "reads.txt"):
            shutil.copy(os.path.join(examples, name), folder)
        cases = {"in-console": in_console, "output-to-file": output_to_file,
                 "output-to-nul": output_to_nul, "input-from-file": input_from_file,
                 "no-reads-file": no_reads_file, "reader-gone": reader_gone}
        cases[case](wine, program, folder, report)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("passed:", case)


if __name__ == "__main__":
    main()
