// AbortGuard.h: a call into a library that may end in abort() (an assert()
// of its own on bad input) comes back as a failure instead of ending the
// process. Only for libraries whose state an abort leaves harmless to drop
// (their memory in an arena of the caller's).
#pragma once

namespace tarvine::portable {

// Runs call(context) on this thread; false where it aborted and was cut
// short there. Aborts outside such a call go on to the handler before.
bool callCatchingAbort(void (*call)(void*), void* context);

}  // namespace tarvine::portable
