#pragma once

// The pause at the end of a complete run, so that a console window opened
// just for the program stays readable until the user presses a key.
//
// On Windows the command processor's "pause" does it. Elsewhere the program
// prompts "Press any key to continue . . . " and waits for one key without
// echo, but only when standard input and standard output are both terminals:
// a script, a pipe or a file never waits and sees no prompt. During the wait:
// - SIGINT (Ctrl-C), SIGQUIT (Ctrl-\), SIGTERM and SIGHUP end the prompt's
//   line, restore the terminal's settings and then end the program by that
//   same signal, so the shell sees which;
// - SIGTSTP (Ctrl-Z) restores the settings and stops the program; once it is
//   continued, the prompt shows again and one key still ends the wait;
// - a signal that was ignored when the program started stays ignored.
void waitForKeyPress();
