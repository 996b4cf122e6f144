# Helpers shared by the folders' CMakeLists: one static library per core folder, one test program per
# test folder, compiler flags for both targets.

set(ZT_ROOT ${CMAKE_SOURCE_DIR})

add_library(zt_flags INTERFACE)
target_include_directories(zt_flags INTERFACE ${ZT_ROOT})
target_compile_options(zt_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(WIN32)
  target_compile_definitions(zt_flags INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
  # Floats in SSE registers, as on the native build: the x87 unit keeps intermediates wider than a float, so a
  # figure's frame came out a rounding apart from the native one; with SSE the two agree to the bit, and the
  # frame's four-lane code becomes real vector instructions. Every x86 processor of the last twenty years has
  # SSE2. Windows only promises a 4-byte aligned stack to callbacks, hence the realignment.
  target_compile_options(zt_flags INTERFACE -msse2 -mfpmath=sse -mstackrealign)
  target_link_options(zt_flags INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(ZT_SANITIZE)
  target_compile_options(zt_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(zt_flags INTERFACE -fsanitize=address,undefined)
endif()
if(ZT_FUZZ)
  target_compile_options(zt_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(zt_flags INTERFACE -fsanitize=address,undefined)
endif()

# OpenGL 1.1: opengl32 on Windows, Mesa's libGL natively (OSMesa for off-screen tests).
add_library(zt_gl INTERFACE)
if(WIN32)
  target_link_libraries(zt_gl INTERFACE opengl32)
else()
  target_link_libraries(zt_gl INTERFACE GL)
endif()

# zt_core_library(<name> SOURCES files... [DEPS libs...]): a static library of the named files of the calling
# folder. The list is explicit so that a file that is missing or misspelt stops the build.
function(zt_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zt_core_library(${name}): no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC zt_flags ${ARG_DEPS})
endfunction()

# zt_wine_command(<var> <exe>): the command line that runs a Windows program under the test harness.
set(ZT_WINE_RUN ${ZT_ROOT}/scripts/wine-run)

# zt_test(<name> [WINE | FUZZ] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value...>] [SKIP_RETURN_CODE <code>]
#         COMMAND <command...>): the one way a test is registered (zt_test_suite registers its GoogleTest programs
# through it too). A test is labelled with its tier: native, or wine for one that needs the Wine harness (its
# prefix and display, reached through ZT_WINE_DIR, the debugger output off), or fuzz. TIMEOUT defaults to 300 s;
# resources a test holds alone (the installed product, the pointer and keys) are RESOURCE_LOCK properties set
# beside it.
function(zt_test name)
  cmake_parse_arguments(ARG "WINE;FUZZ" "TIMEOUT;SKIP_RETURN_CODE" "COMMAND;ENVIRONMENT" ${ARGN})
  if(NOT ARG_COMMAND)
    message(FATAL_ERROR "zt_test(${name}): no COMMAND")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(label native)
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_WINE)
    set(label wine)
    list(PREPEND environment "ZT_WINE_DIR=${ZT_WINE_DIR}" "DISABLE_PRINTF=1")
  elseif(ARG_FUZZ)
    set(label fuzz)
  endif()
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT})
  if(ARG_WINE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(DEFINED ARG_SKIP_RETURN_CODE)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${ARG_SKIP_RETURN_CODE})
  endif()
endfunction()

# zt_test_suite(<folder> SOURCES files... DEPS libs...): the named files of tests/<folder> (and any other SOURCES
# given with a path) as one GoogleTest program. Natively every test is registered with CTest; in the Windows build
# the program runs whole under Wine.
function(zt_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zt_test_suite(${folder}): no SOURCES")
  endif()
  set(sources)
  foreach(s ${ARG_SOURCES})
    if(IS_ABSOLUTE ${s})
      list(APPEND sources ${s})
    else()
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${s})
    endif()
  endforeach()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE zt_flags zt_test_support ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  if(WIN32)
    zt_test(wine.${folder} WINE COMMAND ${ZT_WINE_RUN} $<TARGET_FILE:${target}> --gtest_brief=1)
  else()
    include(GoogleTest)
    gtest_discover_tests(${target} TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS native ENVIRONMENT "DISABLE_PRINTF=1")
  endif()
endfunction()
