# Rendering into surfaces.
tarvine_add_test(d3dx9_render_tests
  SOURCES RenderToSurfaceTest.cpp ${CMAKE_SOURCE_DIR}/tests/d3d9/DeviceFixture.cpp
  LIBS tarvine_platform)
