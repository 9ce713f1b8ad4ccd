# Shaders from source and effects.
tarvine_add_test(d3dx9_shader_tests SOURCES ShaderCompileTest.cpp
  LIBS tarvine_platform tarvine_test_support PkgConfig::SDL2 PkgConfig::EPOXY)
tarvine_add_test(d3dx9_shader_device_tests
  SOURCES ConstantTableTest.cpp ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp
  LIBS tarvine_platform)
tarvine_add_test(d3dx9_effect_tests
  SOURCES EffectTest.cpp ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp
  LIBS tarvine_platform tarvine_test_support)

if(TARVINE_FUZZ)
  tarvine_add_fuzz_test(d3dx9_fx_fuzz TEST D3dx9EffectSourceFuzz SECONDS 10
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus/fx
    SOURCES FxSourceFuzz.cpp
            ${CMAKE_SOURCE_DIR}/platform/d3dx9/effect/FxLexer.cpp ${CMAKE_SOURCE_DIR}/platform/d3dx9/effect/FxParser.cpp
            ${CMAKE_SOURCE_DIR}/platform/d3dx9/shader/SourceScan.cpp
            ${CMAKE_SOURCE_DIR}/platform/d3dx9/shader/ConstantTableData.cpp
            ${CMAKE_SOURCE_DIR}/platform/d3dx9/shader/Messages.cpp
    LIBS tarvine_platform)
  tarvine_add_fuzz_test(d3dx9_shader_source_fuzz TEST D3dx9ShaderSourceFuzz SECONDS 10
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus/shader
    SOURCES ShaderSourceFuzz.cpp
    LIBS tarvine_platform)
endif()
tarvine_add_test(d3dx9_shader_draw_tests
  SOURCES ShaderDrawTest.cpp ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp
  LIBS tarvine_platform)

tarvine_add_test(d3dx9_shader_isolation_tests
  SOURCES ShaderIsolationTest.cpp ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp
  LIBS tarvine_platform tarvine_test_support)
