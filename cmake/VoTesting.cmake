# Test support: GoogleTest from Debian's sources built by the cross compiler,
# and CTest entries that run under Wine in this build tree's own environment.
enable_testing()

set(VO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(VO_TEST_ENV_DIR ${CMAKE_BINARY_DIR}/testenv)
set(VO_TEST_SCRIPTS ${CMAKE_SOURCE_DIR}/tests)

# One Xvfb display and one Wine prefix for the whole run, started before the
# first test and ended after the last.
add_test(NAME test_environment_start
    COMMAND ${VO_TEST_SCRIPTS}/wine-env.sh start ${VO_TEST_ENV_DIR})
set_tests_properties(test_environment_start PROPERTIES FIXTURES_SETUP wine_env TIMEOUT 900)
add_test(NAME test_environment_stop
    COMMAND ${VO_TEST_SCRIPTS}/wine-env.sh stop ${VO_TEST_ENV_DIR})
set_tests_properties(test_environment_stop PROPERTIES FIXTURES_CLEANUP wine_env)

# vo_add_test(NAME name COMMAND target-or-program args...
#             [DESKTOP] [TIMEOUT seconds])
# DESKTOP marks tests that use the shared display's input, focus or cursor:
# those run one at a time.
function(vo_add_test)
    cmake_parse_arguments(T "DESKTOP" "NAME;TIMEOUT" "COMMAND" ${ARGN})
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        FIXTURES_REQUIRED wine_env
        ENVIRONMENT "VO_ENV_DIR=${VO_TEST_ENV_DIR};VO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VO_PRODUCT_DIR=${VO_PRODUCT_DIR}"
        TIMEOUT ${T_TIMEOUT})
    if(T_DESKTOP)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK desktop)
    endif()
endfunction()

# vo_add_test_program(name SOURCES ... LIBS ... [DESKTOP] [TIMEOUT s])
# One GoogleTest program, registered as one CTest entry.
function(vo_add_test_program name)
    cmake_parse_arguments(T "DESKTOP" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    vo_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set(extra)
    if(T_DESKTOP)
        list(APPEND extra DESKTOP)
    endif()
    if(T_TIMEOUT)
        list(APPEND extra TIMEOUT ${T_TIMEOUT})
    endif()
    vo_add_test(NAME ${name} COMMAND ${name} --gtest_color=no ${extra})
endfunction()
