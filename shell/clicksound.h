// The click every shell button plays: callable from any widget code on the GUI thread without
// knowing the sound manager. Does nothing while the shell has no sound (no device, no sound
// file, no shell pass).
#pragma once

void PlayClickSound();
