# The "wine" fixture: one fresh prefix, display and wineserver for every Windows test of a CTest run.
set(ZT_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
# The prefix holds an installed product: the programs in C:\windows, the generated classes and starter library in
# C:\windows\Orbenta\pictureFrames.
add_test(NAME wine.start COMMAND ${ZT_ROOT}/scripts/wine-harness start ${ZT_WINE_DIR}
         --install ${CMAKE_BINARY_DIR}/dist ${ZT_HOST_BUILD})
add_test(NAME wine.stop COMMAND ${ZT_ROOT}/scripts/wine-harness stop ${ZT_WINE_DIR})
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180 LABELS wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine)

# The harness's own helper program: finds windows and dialog items, reads their texts, answers boxes. The test
# scripts reach it through tests/wine/gui-test.sh, the helpers they all source.
add_executable(wintool ${CMAKE_CURRENT_LIST_DIR}/wintool.cpp)
target_link_libraries(wintool PRIVATE zt_flags user32)
set_target_properties(wintool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/wine)
# A file held with no sharing, as scanners and backup tools hold them.
add_executable(holdfile ${CMAKE_CURRENT_LIST_DIR}/holdfile.cpp)
target_link_libraries(holdfile PRIVATE zt_flags)
set_target_properties(holdfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/wine)

# Tests that move the pointer or press keys hold this resource: without a window manager the keyboard follows the
# pointer, so two of them side by side would steer each other's input.
set(ZT_INPUT_LOCK input)

# Tests that need the harness are registered with zt_test(<name> WINE ...) (cmake/Zintaro.cmake).
