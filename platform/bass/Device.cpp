// Placeholder device until the mixer lands: nothing starts.
#include "bass.h"

BOOL BASS_Init(int, DWORD, DWORD, HWND, const void*) { return FALSE; }
BOOL BASS_Stop() { return TRUE; }
BOOL BASS_Free() { return TRUE; }
