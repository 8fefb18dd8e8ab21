# gobbler-sim on the shipped program folder: its trace, pictures, input scripts and errors, run
# in-process, and the program itself once from its folder.
find_package(nlohmann_json REQUIRED)

add_executable(sim_test ${CMAKE_CURRENT_LIST_DIR}/sim_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
target_link_libraries(sim_test PRIVATE gobbler_sim_lib nlohmann_json::nlohmann_json PkgConfig::SDL2_IMAGE
  GTest::gtest_main gobbler_warnings)
target_include_directories(sim_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(sim_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}"
                                            GOBBLER_SIM="$<TARGET_FILE:gobbler-sim>")
add_dependencies(sim_test gobbler_data gobbler-sim)
gtest_discover_tests(sim_test PROPERTIES LABELS behaviour TIMEOUT 60 DISCOVERY_TIMEOUT 30)

# Whole games replayed from a script and a seed against the traces kept in tests/replays.
add_executable(replay_test ${CMAKE_CURRENT_LIST_DIR}/replay_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
target_link_libraries(replay_test PRIVATE gobbler_sim_lib GTest::gtest_main gobbler_warnings)
target_include_directories(replay_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(replay_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}"
                                               GOBBLER_REPLAY_DIR="${CMAKE_CURRENT_LIST_DIR}/replays")
add_dependencies(replay_test gobbler_data)
gtest_discover_tests(replay_test PROPERTIES LABELS behaviour TIMEOUT 60 DISCOVERY_TIMEOUT 30)

# Live games kept by the recorder and played back; damaged replays.
add_executable(recording_test ${CMAKE_CURRENT_LIST_DIR}/recording_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fixtures.cpp)
target_link_libraries(recording_test PRIVATE gobbler_replay PkgConfig::SDL2 GTest::gtest_main gobbler_warnings)
target_include_directories(recording_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(recording_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}")
add_dependencies(recording_test gobbler_data)
gtest_discover_tests(recording_test PROPERTIES LABELS behaviour TIMEOUT 60 DISCOVERY_TIMEOUT 30)

# Watching a replay frame by frame and by jumps; replays and mazes in links.
add_executable(watch_test ${CMAKE_CURRENT_LIST_DIR}/watch_test.cpp)
target_link_libraries(watch_test PRIVATE gobbler_replay GTest::gtest_main gobbler_warnings)
target_compile_definitions(watch_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}")
add_dependencies(watch_test gobbler_data)
gtest_discover_tests(watch_test PROPERTIES LABELS behaviour TIMEOUT 60 DISCOVERY_TIMEOUT 30)

# The README's pictures (docs/) are what scripts/docs-pictures draws with gobbler-sim now.
add_test(NAME docs_pictures_are_current
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/docs_pictures_current.sh ${GOBBLER_PROGRAM_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(docs_pictures_are_current PROPERTIES LABELS e2e TIMEOUT 60)
