// Windows.h: the name Windows code spells; the declarations are in windows.h.
#pragma once

#include "windows.h"
