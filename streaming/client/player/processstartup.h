// The process start-up path. main() calls RunProcessStartup as its very first statement, before
// SDL, Qt, libcurl or anything else runs, so the process-wide objects are created in one fixed
// order instead of the order in which the linker happened to place static initialisers. Objects
// created here live until exit and are destroyed in the reverse order.
#pragma once

// Runs once; later calls do nothing.
void RunProcessStartup(int argc, char **argv);

// Shows on the terminal how many more times each line it held back came (the stream client calls
// it as a stream ends). Any thread; nothing before RunProcessStartup.
void FlushTerminalRepeats();
