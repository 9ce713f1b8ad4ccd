# What differs in a Windows build (cmake/windows/mingw-w64.cmake).
#
# The SDK's headers without our Linux stand-ins for the platform's own
# (windows.h, d3d9.h and the headers they include): on Windows the system's
# headers declare those names, and a folder holding ours would hide them.
# The rest (the kernel interface, the effect kit, D3DX, BASS) is copied to
# build/sdk/ and re-copied whenever it changes.
set(TARVINE_STANDIN_HEADERS windows.h Windows.h windef.h mmsystem.h d3d9.h d3d9caps.h d3d9types.h)
set(TARVINE_SDK_INCLUDE_DIR ${CMAKE_BINARY_DIR}/sdk)
file(GLOB sdk_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/include/*.h)
list(REMOVE_ITEM sdk_headers ${TARVINE_STANDIN_HEADERS})
foreach(header ${sdk_headers})
  configure_file(${CMAKE_SOURCE_DIR}/include/${header} ${TARVINE_SDK_INCLUDE_DIR}/${header} COPYONLY)
endforeach()

# windows.h without its rarely used parts (Winsock 1 among them, which would
# clash with Winsock 2), and without min and max macros that break std::min.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
# printf and its kin as C99 has them (%zu, %lld), not as msvcrt.dll does.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# Tools the build runs (the shader assembler of the tunnel module) come from
# the native build beside this one (TARVINE_NATIVE_BUILD, build/ by default),
# which script/windows builds first.
set(TARVINE_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "A native build of Tarvine whose tools a cross build runs")
add_executable(tarvine_shader_assembler IMPORTED)
set_target_properties(tarvine_shader_assembler PROPERTIES IMPORTED_LOCATION ${TARVINE_NATIVE_BUILD}/tarvine_shader_assembler)

# Modules whose POSIX calls (signals, posix_spawn, sockets) have no Windows
# form yet: not built for Windows until they have.
set(TARVINE_PENDING_MODULES capture)
