# The sprite sheet gb.bmp as the build leaves it, and the reader of its sources.
add_executable(assets_test ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp)
target_link_libraries(assets_test PRIVATE gobbler_assets_lib PkgConfig::SDL2 GTest::gtest_main gobbler_warnings)
target_compile_definitions(assets_test PRIVATE GOBBLER_PROGRAM_DIR="${GOBBLER_PROGRAM_DIR}"
                                               GOBBLER_ASSETS_TOOL="$<TARGET_FILE:gobbler-assets>")
add_dependencies(assets_test gobbler_data)
gtest_discover_tests(assets_test PROPERTIES LABELS unit TIMEOUT 60)

# gobbler-levelcheck --join-walls, and the shipped levels joined with it.
add_executable(join_walls_test ${CMAKE_CURRENT_LIST_DIR}/join_walls_test.cpp)
target_link_libraries(join_walls_test PRIVATE gobbler_levels GTest::gtest_main gobbler_warnings)
target_compile_definitions(join_walls_test PRIVATE GOBBLER_LEVEL_SOURCES="${PROJECT_SOURCE_DIR}/data/leveldata")
gtest_discover_tests(join_walls_test PROPERTIES LABELS unit TIMEOUT 60)
