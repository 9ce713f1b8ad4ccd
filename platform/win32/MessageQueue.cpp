// The one message queue: posted messages and translated SDL input in order,
// the quit request, and paint requests; sending and dispatching.
#include <algorithm>
#include <deque>

#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

// Holds one process-wide deque of messages beside a separate quit flag, and hands them out in a
// fixed order. A peek searches the deque first, then lets SDL's waiting events join it, then
// offers the quit request, and last makes a paint message from the windows' needsPaint flags.
// Posting appends to the deque, while sending skips it and calls the window's procedure at once.
// Nothing here takes a lock, so the calls belong on one thread.
struct Queue {
    std::deque<MSG> messages;
    bool quitPending = false;
    int quitCode = 0;
};

Queue& queue() {
    static Queue state;
    return state;
}

// Time and cursor position are those of the making, not of the taking: a quit or paint message
// made inside a peek carries the moment of that peek.
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG made{window, message, wParam, lParam, monotonicMilliseconds(), {0, 0}};
    GetCursorPos(&made.pt);
    return made;
}

// As a filter, this picks just the messages posted with a null window.
const HWND threadOnly = reinterpret_cast<HWND>(-1);

bool windowMatches(HWND messageWindow, HWND filter) {
    if (filter == nullptr) {
        return true;
    }
    if (filter == threadOnly) {
        return messageWindow == nullptr;
    }
    return messageWindow == filter;
}

bool matches(const MSG& message, HWND filter, UINT first, UINT last) {
    // Both ends are inclusive, so first == last picks one message number; 0 and 0 together mean no
    // range at all.
    bool inRange = (first == 0 && last == 0) || (message.message >= first && message.message <= last);
    return inRange && windowMatches(message.hwnd, filter);
}

// Searches from the oldest, so matching messages leave in the order they came. A later push_back
// makes the returned iterator invalid.
std::deque<MSG>::iterator findQueued(HWND filter, UINT first, UINT last) {
    auto& messages = queue().messages;
    return std::find_if(messages.begin(), messages.end(),
                        [&](const MSG& message) { return matches(message, filter, first, last); });
}

bool isKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// WM_PAINT for the first shown window in the filter that needs painting.
bool takePaint(LPMSG out, HWND filter, UINT first, UINT last, bool remove) {
    // Paint messages belong to a window, so the thread-only filter gets none. The second test
    // spares an idle pump the handle list that allWindows builds.
    if (filter == threadOnly || !anyWindowNeedsPaint()) {
        return false;
    }
    for (HWND handle : allWindows()) {
        Window* window = findWindow(handle);
        MSG paint = makeMessage(handle, WM_PAINT, 0, 0);
        if (window->visible && window->needsPaint && matches(paint, filter, first, last)) {
            // Taken means painted: a procedure that never validates cannot
            // make the pump spin on paint messages.
            if (remove) {
                // A peek without removal leaves the flag set, so the next peek offers the same
                // paint request again.
                window->needsPaint = false;
            }
            *out = paint;
            return true;
        }
    }
    return false;
}

}  // namespace

void postInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queue().messages.push_back(makeMessage(window, message, wParam, lParam));
}

// Compares exact handles and keeps the order of the remaining messages.
void dropMessagesOf(HWND window) {
    auto& messages = queue().messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [window](const MSG& message) { return message.hwnd == window; }),
                   messages.end());
}

}  // namespace platform::win32

using namespace platform::win32;

// Returns FALSE with *message untouched when nothing fits. A filter for one window passes over the
// quit request, which then stays pending.
BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (message == nullptr) {
        return FALSE;
    }
    auto& state = queue();
    bool removing = (remove & PM_REMOVE) != 0;
    auto found = findQueued(window, first, last);
    // SDL is asked only when nothing queued fits, so new input lines up behind older messages.
    if (found == state.messages.end() && videoReady()) {
        translatePendingEvents();
        // Translation may have appended to the deque, so the old iterator cannot be used.
        found = findQueued(window, first, last);
    }
    if (found != state.messages.end()) {
        *message = *found;
        if (removing) {
            state.messages.erase(found);
        }
        return TRUE;
    }
    // The quit request comes once the queue is empty, whatever the range.
    if (state.quitPending && (window == nullptr || window == threadOnly)) {
        *message = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        if (removing) {
            state.quitPending = false;
        }
        return TRUE;
    }
    return takePaint(message, window, first, last, removing) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || !isKeyMessage(message->message)) {
        return FALSE;
    }
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
        BYTE keys[256];
        // The character depends on the modifiers and toggles held in this table.
        GetKeyboardState(keys);
        WORD character = 0;
        // Any other result means no single character came out, and nothing is posted; the return
        // value is TRUE all the same.
        if (ToAscii(static_cast<UINT>(message->wParam), 0, keys, &character, 0) == 1) {
            UINT charMessage = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            // The character message joins the back of the queue, behind whatever already waits,
            // with the lParam of its key message.
            queue().messages.push_back(makeMessage(message->hwnd, charMessage, character & 0xFF, message->lParam));
        }
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) {
        return 0;
    }
    if (isKeyMessage(message->message)) {
        // Noted before the procedure runs, so that the key state already follows this message when
        // the procedure asks for it.
        noteKeyMessage(message->message, message->wParam);
    }
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null is let through as a message for no window; dispatching such a message finds no target
    // and returns 0.
    if (window != nullptr && findWindow(window) == nullptr) {
        return FALSE;
    }
    postInput(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* target = findWindow(window);
    if (target == nullptr) {
        return 0;
    }
    // The procedure may destroy the window: nothing of it is touched after.
    WNDPROC procedure = target->procedure;
    return procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // Only a flag is set, so fitting messages already queued still come first. A second call
    // before the quit is taken replaces the exit code.
    queue().quitPending = true;
    queue().quitCode = exitCode;
}

// The W forms carry no text: they are the A forms.
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    return PeekMessageA(message, window, first, last, remove);
}
LRESULT DispatchMessageW(const MSG* message) { return DispatchMessageA(message); }
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(window, message, wParam, lParam);
}
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window, message, wParam, lParam);
}
