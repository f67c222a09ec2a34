// Which SDL hints a test's program code enters into SDL's hint list, and when. A test binary that
// links tests/common/sdlhintwatch.cpp takes every SDL_SetHint of the code linked into it (its own
// definition comes before the library's); each call still sets the hint.
//
// SDL2's hint list is not safe to grow while another thread reads it, so the program enters every
// hint it sets before SDL starts a thread; a test states when that is too late.
#pragma once

#include <functional>
#include <string>

// Forgets the hints seen so far (call it right after SDL_Quit, which empties SDL's list) and notes
// from now on each hint entered while fnLate() holds. Main thread.
void WatchSDLHints(std::function<bool()> fnLate);

// The hints entered late since WatchSDLHints, each followed by a space; empty when none was.
std::string LateSDLHints();
