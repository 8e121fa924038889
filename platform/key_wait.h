#pragma once

// The pause at the end of a complete run, so that a console window opened
// just for the program stays readable until the user presses a key. It waits
// only when standard input and standard output are both the terminal (on
// Windows, the console): a script, a pipe or a file never waits and sees no
// prompt. The caller has flushed its own output first.
//
// On Windows the command processor's "pause" does it. Elsewhere the program
// prompts "Press any key to continue . . . " and waits for one key without
// echo, in front of its terminal (the foreground process group). The rest of
// a key that sends several bytes, and anything typed with the key, is
// discarded, also when it comes up to a tenth of a second after its first
// byte. During the wait:
// - a signal whose default action ends a program and that a program may
//   catch (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP, SIGSEGV sent with kill, the
//   real-time signals and all the others) ends the prompt's line, puts the
//   terminal's settings back and then ends the program by that same signal,
//   so the shell sees which;
// - Ctrl-Z puts the settings back and stops the program; once it is
//   continued in front, the prompt shows again and one key still ends it;
// - a job in the background stops until it is brought to the front, as any
//   job does that wants the terminal, and can be ended while it stands
//   stopped; one that may not stop (SIGTTOU ignored) does not wait;
// - the terminal's settings and its input are touched only in front;
// - a signal that was ignored when the program started stays ignored
//   (SIGCONT aside, whose handler only notices a continue).
void waitForKeyPress();
