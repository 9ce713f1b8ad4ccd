# Shaders from source and effects.
tarvine_add_test(d3dx9_shader_tests SOURCES ShaderCompileTest.cpp
  LIBS tarvine_platform tarvine_test_support PkgConfig::SDL2 PkgConfig::EPOXY)
tarvine_add_test(d3dx9_shader_device_tests
  SOURCES ConstantTableTest.cpp ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp
  LIBS tarvine_platform)
