#!/usr/bin/env python3
"""The Windows build's wait at the end of a run, in a console, under wine.

Wine gives a program started on a pseudo-terminal a console, so this host
program runs rycheck.exe on one, the way a user in a console window would:

    console_wait_test.py WINE RYCHECK_EXE EXAMPLES_DIR EXPECTED_OUTPUT in-console
        the command processor's pause follows the report and waits; one key
        ends the run with status 0
    console_wait_test.py WINE RYCHECK_EXE EXAMPLES_DIR EXPECTED_OUTPUT output-to-file
        with standard output to a file there is no prompt and no wait

Wine draws its console with escape sequences between the characters, spaces
as cursor moves included, so the text is compared without them and without
spaces.
"""

import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

PROMPT = "Pressanykeytocontinue"
SECONDS = 30


def plain(raw):
    """What the console showed, without escape sequences, carriage returns or spaces."""
    text = raw.decode("latin-1")
    text = re.sub(r"\x1b\[[0-9;?]*[ -/]*[@-~]", "", text)
    text = re.sub(r"\x1b[@-_]", "", text)
    return text.replace("\r", "").replace(" ", "")


class Console:
    """rycheck.exe under wine on a pseudo-terminal, in a folder of its own."""

    def __init__(self, wine, program, folder, output_file=None):
        self.raw = b""
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            if output_file:
                out = os.open(output_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.dup2(out, 1)
            os.execvp(wine, [wine, program])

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
                return os.waitstatus_to_exitcode(status)
            self.read_some(0.1)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        return "still running after %d s" % seconds


def fail(why, console):
    print("FAILED:", why)
    print("the console showed (plain):", repr(plain(console.raw)))
    print("the console showed (raw):", repr(console.raw))
    sys.exit(1)


def in_console(wine, program, folder, report):
    console = Console(wine, program, folder)
    if not console.read_until(report + PROMPT, SECONDS):
        fail("no pause prompt right after the report", console)
    time.sleep(1)
    if console.ended() is not None:
        fail("the run ended before a key was pressed", console)
    os.write(console.terminal, b"k")
    status = console.wait(SECONDS)
    if status != 0:
        fail("after a key: status %s, not 0" % status, console)


def output_to_file(wine, program, folder, report):
    console = Console(wine, program, folder, output_file="output.txt")
    status = console.wait(SECONDS)
    if status != 0:
        fail("status %s, not 0, with no key pressed" % status, console)
    if PROMPT in plain(console.raw):
        fail("a pause prompt with the output in a file", console)
    with open(os.path.join(folder, "output.txt"), "rb") as f:
        output = f.read().decode("latin-1").replace("\r\n", "\n")
    if plain(output.encode("latin-1")) != report:
        print("output.txt:", repr(output))
        fail("output.txt is not the report", console)


def main():
    wine, case = sys.argv[1], sys.argv[5]
    program, examples, expected = (os.path.abspath(path) for path in sys.argv[2:5])
    with open(expected, "rb") as f:
        report = plain(f.read())
    folder = tempfile.mkdtemp(prefix="rycheck-console-")
    try:
        for name in ("genome_file.txt", "reads.txt"):
            shutil.copy(os.path.join(examples, name), folder)
        {"in-console": in_console, "output-to-file": output_to_file}[case](
            wine, program, folder, report)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("passed:", case)


if __name__ == "__main__":
    main()
