# The game as a player installs it: the real form on the SDL platform fed by a game controller
# and by window events (label sdl), the install tree and the Debian package (labels unit, e2e).

add_executable(desktop_input_test desktop_input_test.cpp)
target_link_libraries(desktop_input_test PRIVATE gobbler_game gobbler_sdl GTest::gtest_main gobbler_warnings)
target_compile_definitions(desktop_input_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}")
set_target_properties(desktop_input_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(desktop_input_test gobbler_data)
# The wait with a pad open needs a real display: e2e.idle_pad runs it.
gtest_discover_tests(desktop_input_test
  DISCOVERY_TIMEOUT 30
  TEST_FILTER "-GamePad.AnAttachedPadLetsTheGameSleepBetweenFrames"
  PROPERTIES LABELS sdl TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

# The wait with a pad open, on a real X display under Xvfb (see tests/e2e/idle_pad.sh).
add_test(NAME e2e.idle_pad
  COMMAND timeout --kill-after=5 50 bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/idle_pad.sh ${GOBBLER_PROGRAM_DIR}
          ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(e2e.idle_pad PROPERTIES LABELS e2e TIMEOUT 60)

# cmake --install into a scratch prefix: the layout, the desktop entry, metadata and icons.
add_test(NAME desktop.install_tree
  COMMAND timeout --kill-after=5 50 bash ${CMAKE_CURRENT_SOURCE_DIR}/package/install_tree.sh ${CMAKE_BINARY_DIR}
          ${PROJECT_SOURCE_DIR})
set_tests_properties(desktop.install_tree PROPERTIES LABELS unit TIMEOUT 60)

# The Debian package: its contents, lintian's verdict, its Depends line, and the game installed
# from it under Xvfb.
add_test(NAME e2e.installed_game
  COMMAND timeout --kill-after=5 110 bash ${CMAKE_CURRENT_SOURCE_DIR}/package/installed_game.sh ${GOBBLER_PROGRAM_DIR}
          ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(e2e.installed_game PROPERTIES LABELS e2e TIMEOUT 120
  ENVIRONMENT "GOBBLER_BUILD_DIR=${CMAKE_BINARY_DIR};GOBBLER_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
