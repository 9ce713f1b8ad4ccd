// bass.h: the sound calls Tarvine's host and modules use, declared with the
// BASS library's names and implemented over SDL2 audio and libopenmpt by the
// platform library (platform/bass).
#pragma once

#include "windef.h"

// ---- Device ----
// Device 1 is the default output, device 0 the no-sound device (channels
// play in real time without output). Frequency in Hz; flags 0.
TARVINE_PLATFORM_API BOOL BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const void* deviceId);
TARVINE_PLATFORM_API BOOL BASS_Stop();
TARVINE_PLATFORM_API BOOL BASS_Free();
