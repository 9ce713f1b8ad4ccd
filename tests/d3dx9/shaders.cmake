# Shaders from source and effects.
tarvine_add_test(d3dx9_shader_tests SOURCES ShaderCompileTest.cpp
  LIBS tarvine_platform tarvine_test_support PkgConfig::SDL2 PkgConfig::EPOXY)
