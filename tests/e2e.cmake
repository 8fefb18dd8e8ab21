# The real game in a real X window under Xvfb, driven with xdotool (label e2e). The scripts
# take the program folder and the folder of the helpers below.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# Where the menus are and what their captions look like, from the SDL platform's own drawing.
add_executable(menu_probe e2e/menu_probe.cpp)
target_include_directories(menu_probe PRIVATE /usr/include/imgui/backends)
target_link_libraries(menu_probe PRIVATE gobbler_sdl gobbler_warnings)
# The close button of a window manager.
add_executable(wm_close e2e/wm_close.cpp)
target_link_libraries(wm_close PRIVATE PkgConfig::X11 gobbler_warnings)
# The wait for a window manager that manages new windows.
add_executable(wm_ready e2e/wm_ready.cpp)
target_link_libraries(wm_ready PRIVATE PkgConfig::X11 gobbler_warnings)
# The title picture as it should look at a screen size.
add_executable(title_reference e2e/title_reference.cpp)
target_link_libraries(title_reference PRIVATE gobbler_warnings)
set_target_properties(menu_probe wm_close wm_ready title_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The tests run the game from the program folder, with its sprite sheet beside it.
add_dependencies(menu_probe gobbler gobbler_data)

# Each script stops itself in time (the TERM of timeout runs its cleanup), before ctest would
# kill it without one. The scripts that take many screenshots (at 1920x1080 in full screen) get
# two minutes: under the sanitizers on a busy machine the full-screen one took over 50 s.
foreach(name menu_quit close_button screen_sizes full_screen)
  set(seconds 50)
  if(name STREQUAL "screen_sizes" OR name STREQUAL "full_screen")
    set(seconds 110)
  endif()
  add_test(NAME e2e.${name}
    COMMAND timeout --kill-after=5 ${seconds} bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}.sh ${GOBBLER_PROGRAM_DIR}
            ${CMAKE_BINARY_DIR}/tests)
  math(EXPR ctest_seconds "${seconds} + 10")
  set_tests_properties(e2e.${name} PROPERTIES LABELS e2e TIMEOUT ${ctest_seconds})
endforeach()
# --level starts the game four times, each window up to 20 s on a busy machine.
add_test(NAME e2e.level_option
  COMMAND timeout --kill-after=5 110 bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/level_option.sh ${GOBBLER_PROGRAM_DIR}
          ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(e2e.level_option PROPERTIES LABELS e2e TIMEOUT 120)
# --record plays a game of some seconds, then --replay shows it, then a damaged one.
add_test(NAME e2e.replay
  COMMAND timeout --kill-after=5 110 bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/replay.sh ${GOBBLER_PROGRAM_DIR}
          ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(e2e.replay PROPERTIES LABELS e2e TIMEOUT 120)
