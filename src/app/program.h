#pragma once
// Program control: start-up with the screen-size check, the menu loop and the farewell.

// Switches off the break abort, measures the screen and ends the program with exit code 1 when
// it is smaller than 80 by 25.
void CheckScreenSize();

// Reads one menu key at a time and runs its action until the user quits.
void RunMenuLoop();

// Runs the menu action for one character read; any character outside the key table does nothing.
void RunMenuAction(unsigned char key);

// The action of the Q key: the farewell screen.
void SayGoodbye();

// The whole program from attaching the console to the farewell; ends with exit code 0.
[[noreturn]] void RunProgram();
