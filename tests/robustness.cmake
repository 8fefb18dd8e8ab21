# Random play on every shipped level, checked after every frame (label behaviour): a short run
# here; `make soak` runs a million frames per level under the sanitizers.
add_executable(soak_test ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
target_link_libraries(soak_test PRIVATE gobbler_sim_lib gobbler_autopilot GTest::gtest_main gobbler_warnings)
target_include_directories(soak_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(soak_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}"
                                             GOBBLER_LEVEL_DIR="${PROJECT_SOURCE_DIR}/data/leveldata")
add_dependencies(soak_test gobbler_data)
gtest_discover_tests(soak_test PROPERTIES LABELS behaviour TIMEOUT 120 DISCOVERY_TIMEOUT 30)

# The form on the SDL platform under the dummy drivers, closed while the game is held.
add_executable(held_game_test ${CMAKE_CURRENT_LIST_DIR}/held_game_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
target_link_libraries(held_game_test PRIVATE gobbler_game gobbler_headless gobbler_sdl GTest::gtest_main gobbler_warnings)
target_include_directories(held_game_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
gtest_discover_tests(held_game_test
  DISCOVERY_TIMEOUT 30
  PROPERTIES LABELS sdl TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

# A frame allocates nothing, in the game and in the platforms' painting (a counting allocator of
# its own: a program of its own). The SDL window's painting runs under the dummy drivers.
add_executable(allocation_test ${CMAKE_CURRENT_LIST_DIR}/allocation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
target_link_libraries(allocation_test PRIVATE gobbler_replay gobbler_sdl GTest::gtest_main gobbler_warnings)
target_include_directories(allocation_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
gtest_discover_tests(allocation_test TEST_FILTER "-*Sdl*" PROPERTIES LABELS behaviour TIMEOUT 60 DISCOVERY_TIMEOUT 30)
gtest_discover_tests(allocation_test TEST_FILTER "*Sdl*"
  DISCOVERY_TIMEOUT 30
  PROPERTIES LABELS sdl TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
