# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# The posix flavour of the compiler: its C++ runtime has std::thread and
# std::mutex (the win32 flavour has neither).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARVINE_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TARVINE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVINE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVINE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TARVINE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARVINE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the mingw-w64 sysroot and from the prefix
# script/windows-deps builds (TARVINE_WINDOWS_DEPS); programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVINE_MINGW_TRIPLE})
if(DEFINED ENV{TARVINE_WINDOWS_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TARVINE_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes go into each binary, so a run folder needs no
# libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Tests and tools built for Windows run under Wine here.
find_program(TARVINE_WINE NAMES wine wine64)
if(TARVINE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVINE_WINE})
endif()
