/*
 * Keeps one error code for each thread, starting at BASS_OK; reading it does not clear it.
 */
#include "bass/Errors.h"

#include "bass.h"

namespace bass {
namespace {
thread_local int errorCode = BASS_OK;
}

void setError(int code) { errorCode = code; }
int lastError() { return errorCode; }

}  // namespace bass

int BASS_ErrorGetCode() { return bass::lastError(); }
