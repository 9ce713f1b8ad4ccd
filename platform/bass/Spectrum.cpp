/*
 * Turns blocks of interleaved samples into scaled frequency bins. spectrum builds one signal from
 * the channels' average, or one per channel in turn, and hands it to transform, which may subtract
 * the mean, applies a Hann window unless told not to, runs fft in place and writes the scaled
 * bins. spectrumValues applies the same options to give the number of floats written, so that a
 * caller can size the output. Nothing is kept between calls.
 */
#include "bass/Spectrum.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "bass.h"

namespace bass {
namespace {

using Complex = std::complex<double>;

// In-place iterative radix-2 FFT.
void fft(std::vector<Complex>& data) {
    const size_t n = data.size();
    // Puts the input in bit-reversed order, which the in-place passes below need. j counts with
    // its carry running from the top bit down, and i < j swaps each pair once: with n = 8, 1 pairs
    // with 4 and 3 with 6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(data[i], data[j]);
        }
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(length);
        const Complex unit(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            Complex w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k) {
                Complex even = data[start + k];
                Complex odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= unit;
            }
        }
    }
}

// One signal's spectrum, written to every `stride`-th float of `out`.
void transform(std::vector<double>& signal, DWORD options, float* out, size_t stride) {
    const size_t n = signal.size();
    if (options & BASS_DATA_FFT_REMOVEDC) {
        double mean = 0.0;
        for (double v : signal) {
            mean += v;
        }
        mean /= double(n);
        for (double& v : signal) {
            v -= mean;
        }
    }
    double windowSum = double(n);
    std::vector<Complex> data(n);
    if (options & BASS_DATA_FFT_NOWINDOW) {
        for (size_t i = 0; i < n; ++i) {
            data[i] = signal[i];
        }
    } else {
        windowSum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n));  // Hann
            windowSum += w;
            data[i] = signal[i] * w;
        }
    }
    fft(data);
    // Dividing by the window's sum undoes its gain. The 2 makes up for the half of a real sine's
    // energy that sits in the mirrored upper bins.
    const double scale = 2.0 / windowSum;
    if (options & BASS_DATA_FFT_COMPLEX) {
        for (size_t k = 0; k < n; ++k) {
            out[k * 2 * stride] = float(data[k].real() * scale);
            out[k * 2 * stride + 1] = float(data[k].imag() * scale);
        }
        return;
    }
    for (size_t k = 0; k < n / 2; ++k) {
        out[k * stride] = float(std::abs(data[k]) * scale);
    }
}

}  // namespace

size_t spectrumValues(size_t size, unsigned channels, DWORD options) {
    // For 1024 frames of stereo: 512 floats averaged, 1024 individual, 2048 complex, 4096 with
    // both options.
    size_t perSignal = (options & BASS_DATA_FFT_COMPLEX) ? size * 2 : size / 2;
    return (options & BASS_DATA_FFT_INDIVIDUAL) ? perSignal * channels : perSignal;
}

void spectrum(const float* frames, size_t size, unsigned channels, DWORD options, float* out) {
    std::vector<double> signal(size);
    if (options & BASS_DATA_FFT_INDIVIDUAL) {
        // Interleaved like the samples; complex pairs stay together.
        const size_t pair = (options & BASS_DATA_FFT_COMPLEX) ? 2 : 1;
        // The signal is refilled for each channel because transform may change it. In stereo
        // complex output, bin k of channel c starts at out[4k + 2c].
        for (unsigned c = 0; c < channels; ++c) {
            for (size_t i = 0; i < size; ++i) {
                signal[i] = frames[i * channels + c];
            }
            transform(signal, options, out + c * pair, channels);
        }
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        double sum = 0.0;
        for (unsigned c = 0; c < channels; ++c) {
            sum += frames[i * channels + c];
        }
        signal[i] = sum / channels;
    }
    transform(signal, options, out, 1);
}

}  // namespace bass
