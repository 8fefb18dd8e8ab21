# The game's sounds: the cue player on SDL's disk audio driver, and the sounds the build makes.
add_executable(cue_player_test ${CMAKE_CURRENT_LIST_DIR}/cue_player_test.cpp)
target_link_libraries(cue_player_test PRIVATE gobbler_sdl GTest::gtest_main gobbler_warnings)
target_compile_definitions(cue_player_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}")
add_dependencies(cue_player_test gobbler_data)
# Each test points SDL_DISKAUDIOFILE at its own temporary file.
gtest_discover_tests(cue_player_test
  DISCOVERY_TIMEOUT 30
  PROPERTIES LABELS sdl TIMEOUT 30 ENVIRONMENT "SDL_AUDIODRIVER=disk")

add_executable(sound_files_test ${CMAKE_CURRENT_LIST_DIR}/sound_files_test.cpp)
target_link_libraries(sound_files_test PRIVATE gobbler_sound_recipes PkgConfig::SDL2 GTest::gtest_main gobbler_warnings)
target_include_directories(sound_files_test PRIVATE ${PROJECT_SOURCE_DIR}/src)  # the game's cue list
target_compile_definitions(sound_files_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}"
                                                    GOBBLER_SOUNDS_TOOL="$<TARGET_FILE:gobbler-sounds>")
add_dependencies(sound_files_test gobbler_data)
gtest_discover_tests(sound_files_test PROPERTIES LABELS unit TIMEOUT 60)
