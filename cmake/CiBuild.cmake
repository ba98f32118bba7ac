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

# TIPBOX_OPTIMIZE_UNDER_TEST (the asan preset sets it): in a Debug build, the game, engine,
# kits, tools and server at -O1 and the test files at -O0. At -O0 the sanitizer suite spends
# most of its time in the code under test (frames of the real scenes, the solver's searches,
# the game's binary started again and again), which -O1 runs two to three times as fast, still
# fully instrumented; the test files are most of what is compiled, and -O1 would make them
# slower to compile than they are to run.
option(TIPBOX_OPTIMIZE_UNDER_TEST "Debug builds: the code under test at -O1, the tests at -O0" OFF)
if(TIPBOX_OPTIMIZE_UNDER_TEST AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  # -Wmaybe-uninitialized stays with the -O2 default build, as it did at -O0: with the
  # sanitizers at -O1, gcc 12 reports libstdc++'s own std::regex where httplib uses it.
  add_compile_options(-O1 -Wno-maybe-uninitialized)
endif()
