# The -posix variants: the -win32 runtime lacks std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${VO_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VO_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VO_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VO_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Every test program runs under Wine through the project's wrapper, which
# supplies the private prefix, the private display and the Japanese locale.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine-run.sh)
