#pragma once

namespace rycheck {

// The pause at the end of a complete run, so that a console window opened
// just for the program stays readable until the user presses a key. It waits
// only when standard input and standard output are both the terminal (on
// Windows, the console): a script, a pipe or a file never waits and sees no
// prompt. The caller has flushed its own output first.
//
// On Windows the command processor's "pause" does it. Elsewhere the program
// prompts "Press any key to continue . . . " and waits for one key without
// echo, in front of its terminal (the foreground process group). What was
// typed with the key is discarded; after a first byte that starts a key of
// several bytes (ESC, CSI, SS3, a UTF-8 lead byte), so is what comes within
// a tenth of a second of the byte before. During the wait:
// - a signal whose default action ends a program and that a program may
//   catch (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP, SIGSEGV sent with kill, the
//   real-time signals and all the others) ends the prompt's line, puts the
//   terminal's settings back and then ends the program by that same signal,
//   so the shell sees which; at once, even while the terminal's output is
//   suspended (Ctrl-S), when the line end is left out;
// - Ctrl-Z, and SIGTSTP, SIGTTIN or SIGTTOU from kill, put the settings back
//   and stop the program; after any continue in front, SIGSTOP's included,
//   the wait sets itself up again, whatever the shell did, the prompt shows
//   again on a new line and one key still ends it;
// - a job in the background stops until it is brought to the front, as any
//   job does that wants the terminal, and ends once continued when it was
//   killed while stopped; one that may not stop (SIGTTOU ignored or blocked,
//   an orphaned job) or whose terminal is not its controlling terminal does
//   not wait;
// - the terminal's settings and its input are touched only in front;
// - a signal that was ignored or blocked when the program started stays so
//   (SIGCONT aside, whose handler only notices a continue).
void waitForKeyPress();

}  // namespace rycheck
