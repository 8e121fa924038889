#pragma once

// The pause at the end of a complete run, so that a console window opened
// just for the program stays readable until the user presses a key.
//
// On Windows the command processor's "pause" does it. Elsewhere the program
// prompts "Press any key to continue . . . " and waits for one key without
// echo, but only when standard input and standard output are both terminals:
// a script, a pipe or a file never waits and sees no prompt. The terminal's
// settings are restored after the key and also when SIGINT, SIGTERM or SIGHUP
// arrives during the wait; the signal then ends the program as usual.
void waitForKeyPress();
