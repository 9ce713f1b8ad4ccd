# Meshes, .x and .dds files, texture files, fonts and sprites.
set(d3dx9_asset_sources
  mesh/XFileReader.cpp mesh/Shapes.cpp mesh/TeapotPatches.cpp mesh/MeshOptimizer.cpp
  texture/DdsFile.cpp texture/PixelFormat.cpp texture/PixelTransfer.cpp texture/ImageWriter.cpp texture/RowsAlongside.cpp
  font/FontFace.cpp font/FontMatchFontconfig.cpp font/GlyphAtlas.cpp font/TextLayout.cpp)
list(TRANSFORM d3dx9_asset_sources PREPEND ${CMAKE_SOURCE_DIR}/platform/d3dx9/)

# The device-independent pieces, compiled in and tested on their own.
tarvine_add_test(d3dx9_asset_unit_tests
  SOURCES AssetFixtures.cpp PixelFormatTest.cpp MipHalvingTest.cpp DdsFileTest.cpp XFileTest.cpp ShapeTest.cpp
          MeshOptimizerTest.cpp FontLayoutTest.cpp ImageWriterTest.cpp RowsAlongsideTest.cpp ${d3dx9_asset_sources}
  LIBS PkgConfig::LIBPNG PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
target_include_directories(d3dx9_asset_unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/include)

# D3DX over a real device under SDL's offscreen driver.
tarvine_add_test(d3dx9_asset_device_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp AssetFixtures.cpp TextureTest.cpp SpriteFontTest.cpp MeshTest.cpp
          ${CMAKE_SOURCE_DIR}/platform/d3dx9/texture/DdsFile.cpp ${CMAKE_SOURCE_DIR}/platform/d3dx9/texture/PixelFormat.cpp
  LIBS tarvine_platform)

if(TARVINE_FUZZ)
  tarvine_add_fuzz_test(d3dx9_dds_fuzz TEST D3dx9DdsReaderFuzz SECONDS 10
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus/dds
    SOURCES DdsFuzz.cpp ${CMAKE_SOURCE_DIR}/platform/d3dx9/texture/DdsFile.cpp
            ${CMAKE_SOURCE_DIR}/platform/d3dx9/texture/PixelFormat.cpp)
  tarvine_add_fuzz_test(d3dx9_xfile_fuzz TEST D3dx9XFileReaderFuzz SECONDS 10
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus/x
    SOURCES XFileFuzz.cpp ${CMAKE_SOURCE_DIR}/platform/d3dx9/mesh/XFileReader.cpp)
endif()

# Sample programs written as effect code uses D3DX, built against the SDK
# headers as they stand; each checks its own last frame and answers 0.
foreach(name SpriteFontOverlay XFileMesh FxEffect HlslPostEffect WideTextures)
  add_executable(d3dx9_program_${name} programs/${name}.cpp)
  target_link_libraries(d3dx9_program_${name} PRIVATE tarvine_platform)
  target_compile_options(d3dx9_program_${name} PRIVATE -fno-strict-aliasing -Wno-missing-braces -Wno-unused-parameter)
  set_target_properties(d3dx9_program_${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${CMAKE_BINARY_DIR}")
  add_test(NAME D3dx9Program.${name} COMMAND env ${TARVINE_TEST_ENV} $<TARGET_FILE:d3dx9_program_${name}>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(D3dx9Program.${name} PROPERTIES TIMEOUT 120)
endforeach()
# Built as a UNICODE program is: the generic names are the W forms.
target_compile_definitions(d3dx9_program_WideTextures PRIVATE UNICODE _UNICODE)
