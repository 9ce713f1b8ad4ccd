// bass.h: the sound calls Tarvine's host and modules use, declared with the
// BASS library's names, argument lists and constant values, and implemented
// over SDL2 audio, libopenmpt, libvorbisfile and libmpg123 by the platform
// library (platform/bass).
#pragma once

#include <cstdint>

#include "TarvineExport.h"
#include "windows.h"

typedef uint64_t QWORD;
typedef DWORD HMUSIC;    // a tracker module
typedef DWORD HSTREAM;   // a decoded file stream
typedef DWORD HCHANNEL;  // either of the above
typedef DWORD HSAMPLE;
typedef DWORD HPLUGIN;

#define BASSVERSION 0x204

// ---- Error codes (BASS_ErrorGetCode) ----
#define BASS_OK 0
#define BASS_ERROR_MEM 1         // out of memory
#define BASS_ERROR_FILEOPEN 2    // the file could not be opened
#define BASS_ERROR_DRIVER 3      // no output could be opened
#define BASS_ERROR_HANDLE 5      // not a valid handle
#define BASS_ERROR_FORMAT 6      // unsupported sample format
#define BASS_ERROR_POSITION 7    // position out of range
#define BASS_ERROR_INIT 8        // BASS_Init has not succeeded
#define BASS_ERROR_START 9       // the output is stopped or paused
#define BASS_ERROR_ALREADY 14    // already initialised
#define BASS_ERROR_ILLTYPE 19    // an illegal type (attribute, position mode)
#define BASS_ERROR_ILLPARAM 20   // an illegal parameter
#define BASS_ERROR_DEVICE 23     // an illegal device number
#define BASS_ERROR_NOPLAY 24     // the channel is not playing
#define BASS_ERROR_NOTAVAIL 37   // the requested data is not available
#define BASS_ERROR_DECODE 38     // the channel is a decoding channel
#define BASS_ERROR_FILEFORM 41   // unsupported file format
#define BASS_ERROR_ENDED 45      // the channel has reached its end
#define BASS_ERROR_UNKNOWN -1

// ---- Channel flags (BASS_MusicLoad, BASS_StreamCreateFile) ----
#define BASS_SAMPLE_8BITS 1           // 8-bit unsigned sample data
#define BASS_SAMPLE_MONO 2            // decode to mono
#define BASS_SAMPLE_LOOP 4            // loop at the end
#define BASS_SAMPLE_FLOAT 256         // 32-bit float sample data
#define BASS_STREAM_PRESCAN 0x20000   // exact length and seeking (always done here)
#define BASS_STREAM_AUTOFREE 0x40000  // free the stream when it stops
#define BASS_STREAM_DECODE 0x200000   // not played: pulled with BASS_ChannelGetData
#define BASS_MUSIC_FLOAT BASS_SAMPLE_FLOAT
#define BASS_MUSIC_MONO BASS_SAMPLE_MONO
#define BASS_MUSIC_LOOP BASS_SAMPLE_LOOP
#define BASS_MUSIC_RAMP 0x200
#define BASS_MUSIC_RAMPS 0x400
#define BASS_MUSIC_NONINTER 0x10000    // no interpolation
#define BASS_MUSIC_SINCINTER 0x800000  // sinc interpolation
#define BASS_MUSIC_PRESCAN BASS_STREAM_PRESCAN
#define BASS_MUSIC_AUTOFREE BASS_STREAM_AUTOFREE
#define BASS_MUSIC_DECODE BASS_STREAM_DECODE
#define BASS_UNICODE 0x80000000  // the file name is a wchar_t string

// ---- BASS_ChannelIsActive ----
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// ---- Position modes (BASS_ChannelGetPosition/SetPosition/GetLength) ----
#define BASS_POS_BYTE 0
#define BASS_POS_MUSIC_ORDER 1       // LOWORD order, HIWORD row
#define BASS_POS_FLUSH 0x1000000     // accepted and ignored
#define BASS_POS_RESET 0x2000000     // accepted and ignored
#define BASS_POS_RELATIVE 0x4000000  // the position is added to the current one
#define BASS_POS_INEXACT 0x8000000   // accepted; seeking is always exact
#define BASS_POS_DECODETO 0x20000000 // accepted; seeks like an ordinary seek

// ---- Attributes ----
#define BASS_ATTRIB_FREQ 1  // playback rate in Hz
#define BASS_ATTRIB_VOL 2   // 0 (silent) to 1 (full); more amplifies
#define BASS_ATTRIB_PAN 3   // -1 (left) to 1 (right)

// ---- BASS_ChannelGetData ----
#define BASS_DATA_AVAILABLE 0          // how many bytes are ready
#define BASS_DATA_FFT_INDIVIDUAL 0x10  // an FFT per channel, interleaved
#define BASS_DATA_FFT_NOWINDOW 0x20    // no Hann window
#define BASS_DATA_FFT_REMOVEDC 0x40    // remove the DC part before the FFT
#define BASS_DATA_FFT_COMPLEX 0x80     // the full complex result
#define BASS_DATA_FLOAT 0x40000000     // 32-bit float sample data
#define BASS_DATA_FFT256 0x80000000    // 256 samples: 128 magnitudes
#define BASS_DATA_FFT512 0x80000001    // 512 samples: 256 magnitudes
#define BASS_DATA_FFT1024 0x80000002
#define BASS_DATA_FFT2048 0x80000003
#define BASS_DATA_FFT4096 0x80000004
#define BASS_DATA_FFT8192 0x80000005
#define BASS_DATA_FFT16384 0x80000006

// ---- Channel types (BASS_CHANNELINFO::ctype) ----
#define BASS_CTYPE_STREAM_OGG 0x10002
#define BASS_CTYPE_STREAM_MP3 0x10005
#define BASS_CTYPE_STREAM_WAV_PCM 0x50001
#define BASS_CTYPE_STREAM_WAV_FLOAT 0x50003
#define BASS_CTYPE_MUSIC_MOD 0x20000
#define BASS_CTYPE_MUSIC_MTM 0x20001
#define BASS_CTYPE_MUSIC_S3M 0x20002
#define BASS_CTYPE_MUSIC_XM 0x20003
#define BASS_CTYPE_MUSIC_IT 0x20004
#define BASS_CTYPE_MUSIC_MO3 0x00100  // added to the original format's type

struct BASS_CHANNELINFO {
    DWORD freq;    // sample rate of the channel's data
    DWORD chans;   // number of channels
    DWORD flags;   // BASS_SAMPLE_xxx, BASS_STREAM_xxx, BASS_MUSIC_xxx
    DWORD ctype;   // BASS_CTYPE_xxx
    DWORD origres; // resolution of the original data in bits (0 when unknown)
    HPLUGIN plugin;
    HSAMPLE sample;
    const char* filename;  // null
};

// ---- Device ----
// Device 1 is the default output, device 0 the no-sound device (channels
// play in real time without output); -1 picks device 1. Frequency in Hz.
TARVINE_PLATFORM_API BOOL BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const void* deviceId);
TARVINE_PLATFORM_API BOOL BASS_Stop();   // stops every channel and the output
TARVINE_PLATFORM_API BOOL BASS_Free();   // frees every channel and the device
TARVINE_PLATFORM_API BOOL BASS_Start();  // resumes the output after BASS_Stop/BASS_Pause
TARVINE_PLATFORM_API BOOL BASS_Pause();  // pauses the output; BASS_Start resumes
TARVINE_PLATFORM_API BOOL BASS_SetVolume(float volume);  // master gain of the mix, 0 to 1
TARVINE_PLATFORM_API float BASS_GetVolume();
TARVINE_PLATFORM_API DWORD BASS_GetVersion();
TARVINE_PLATFORM_API int BASS_ErrorGetCode();  // of the last call on this thread

// ---- Channels ----
// From a file (mem FALSE, file a path; length 0 reads to the end) or from
// memory (mem TRUE, file the data, length bytes; the data is copied).
TARVINE_PLATFORM_API HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq);
TARVINE_PLATFORM_API HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
TARVINE_PLATFORM_API BOOL BASS_MusicFree(HMUSIC handle);
TARVINE_PLATFORM_API BOOL BASS_StreamFree(HSTREAM handle);
TARVINE_PLATFORM_API BOOL BASS_ChannelFree(DWORD handle);
TARVINE_PLATFORM_API BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);

TARVINE_PLATFORM_API BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
TARVINE_PLATFORM_API BOOL BASS_ChannelStop(DWORD handle);
TARVINE_PLATFORM_API BOOL BASS_ChannelPause(DWORD handle);
TARVINE_PLATFORM_API DWORD BASS_ChannelIsActive(DWORD handle);

TARVINE_PLATFORM_API QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
TARVINE_PLATFORM_API QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
TARVINE_PLATFORM_API BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
TARVINE_PLATFORM_API double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
TARVINE_PLATFORM_API QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);

// Sample data or FFT magnitudes. A played channel answers with what is being
// heard (the latest mixed samples) and is not advanced; a decoding channel
// (BASS_STREAM_DECODE) answers with its next samples and advances.
TARVINE_PLATFORM_API DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
TARVINE_PLATFORM_API DWORD BASS_ChannelGetLevel(DWORD handle);  // LOWORD left, HIWORD right, 0 to 32768
TARVINE_PLATFORM_API BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
TARVINE_PLATFORM_API BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
