# Build settings that make CI's throw-away trees quicker to build without changing what they test.
#
# TIPBOX_LINE_TABLES (CI's .ci/run sets it): debug info as line tables only (-g1), so
# backtraces of sanitizers and crashes keep their files and lines, while nobody can step
# through locals. On an -O2 build it takes about a quarter off each compile.
option(TIPBOX_LINE_TABLES "Debug info as line tables only (-g1)" OFF)
if(TIPBOX_LINE_TABLES AND NOT EMSCRIPTEN)
  # After CMAKE_CXX_FLAGS_<CONFIG>'s -g on the command line: the later level wins.
  add_compile_options(-g1)
endif()

# TIPBOX_UNITY_TESTS (the asan preset sets it): each test program compiled from a few unity
# sources, so gtest's, the standard library's and the rig's headers and templates are compiled
# once per batch instead of once per file. The default build compiles every test file on its
# own, which keeps each one honest about its includes.
option(TIPBOX_UNITY_TESTS "Compile each test program as unity sources" OFF)
