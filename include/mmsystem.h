// mmsystem.h: the multimedia timer (timeGetTime, timeBeginPeriod), declared in windows.h.
#pragma once

#include "windows.h"
