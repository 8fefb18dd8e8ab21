# The SDL platform under SDL's dummy drivers: no display, every picture read back from the renderer.
add_executable(sdl_platform_test sdl_platform_test.cpp)
target_link_libraries(sdl_platform_test PRIVATE gobbler_sdl GTest::gtest_main gobbler_warnings)
set_target_properties(sdl_platform_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(sdl_platform_test
  DISCOVERY_TIMEOUT 30
  PROPERTIES LABELS sdl TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
