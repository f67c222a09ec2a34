// What the kbase layer does to the SDL log before its threads use it.
#pragma once

// Makes the SDL log ready for several threads. SDL creates the lock of its log on first use
// without a lock of its own (and SDL_InitSubSystem does the same), so it must exist before a
// second thread logs or initialises SDL. CThread::Start calls it before the new thread exists,
// the first log line too. Any thread, any number of times; cannot fail (without the lock SDL
// logs unlocked, as before).
void PrepareLogForThreads();
