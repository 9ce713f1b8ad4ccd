// The error code of the last sound call, kept per thread as BASS keeps it.
#pragma once

namespace bass {

void setError(int code);
int lastError();

// Sets the code and answers the given failure value, for one-line returns.
template <typename T>
T fail(int code, T result) {
    setError(code);
    return result;
}

// Sets BASS_OK and answers the given value.
template <typename T>
T succeed(T result) {
    setError(0);
    return result;
}

}  // namespace bass
