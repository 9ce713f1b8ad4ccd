// TarvineExport.h: how the SDK's functions cross a library's edge.
//
//   TARVINE_PLATFORM_API      a C function of the platform library (D3DX, BASS;
//                             on Linux also the Win32 and Direct3D 9 stand-ins)
//   TARVINE_PLATFORM_API_CPP  the same for a C++ function (the test hooks)
//   TARVINE_EXPORT            a C function a module exports to the host
//                             (loadModule, unloadModule), or the host to its
//                             modules (tarvineKernelControl)
//
// On Windows a DLL exports what it marks dllexport and its users import it;
// the platform library's own build defines TARVINE_BUILDING_PLATFORM. On
// Linux every such symbol has default visibility in a hidden-by-default build.
#pragma once

#if defined(_WIN32)
#if defined(TARVINE_BUILDING_PLATFORM)
#define TARVINE_PLATFORM_API_CPP __declspec(dllexport)
#else
#define TARVINE_PLATFORM_API_CPP __declspec(dllimport)
#endif
#define TARVINE_EXPORT extern "C" __declspec(dllexport)
#else
#define TARVINE_PLATFORM_API_CPP __attribute__((visibility("default")))
#define TARVINE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
#define TARVINE_PLATFORM_API extern "C" TARVINE_PLATFORM_API_CPP
