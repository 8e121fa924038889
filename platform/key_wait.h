#pragma once

namespace rycheck {

// The pause at the end of a complete run, so that a console window opened
// just for the program stays readable until the user presses a key; the
// user's side of it, signal by signal, is the manual page's KEY WAIT.
//
// Waits only when standard input and standard output are both the terminal
// (on Windows, the console); otherwise returns at once, having written
// nothing. The caller has handed its own output over first. Returns once a
// key has ended the wait, or at once when the program cannot wait: it cannot
// come to the front of its terminal (it may not stop, its job is orphaned,
// the terminal is not its controlling one) or the terminal is gone. Writes
// only the prompt and its line ends, through writeImmediately. A signal
// whose default ends a program ends it here by that signal, with the
// terminal's settings put back; a stop stops it, and after the continue the
// wait goes on. On return the signal actions, the signal mask and the
// terminal's settings are those it found.
void waitForKeyPress();

}  // namespace rycheck
