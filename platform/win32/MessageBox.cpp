// MessageBoxA. Without a display the box becomes a line on standard error.
#include <cstdio>

#include "common/hooks.h"
#include "windows.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    if (platform::hooks::messageBoxesRecorded()) {
        platform::hooks::recordMessageBox(text, caption, type);
        return IDOK;
    }
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return IDOK;
}
