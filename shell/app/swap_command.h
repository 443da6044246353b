// The main frame's command "&Pin && Gate swap..." (32795).
#pragma once

// Starts the swap mode, asks the dialog, runs the chosen method and logs it
// (design-manager entry 21); the mode ends in every case.
void swap_command();
