# The game code (portable: it sees only platform/) as one static library.
# Each game folder contributes every .cpp it holds, so a new file needs no edit here.
set(TIPBOX_GAME_DIRS core flow services time presentation goldflow)
set(TIPBOX_GAME_SOURCES)
foreach(dir ${TIPBOX_GAME_DIRS})
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND TIPBOX_GAME_SOURCES ${dir_sources})
endforeach()
if(TIPBOX_GAME_SOURCES)
  add_library(tipbox_game STATIC ${TIPBOX_GAME_SOURCES})
  # The level tools' reader and solver check level texts from outside.
  target_link_libraries(tipbox_game PUBLIC tipbox_engine tipbox_tools)
  tipbox_warnings(tipbox_game)
else()
  add_library(tipbox_game INTERFACE)
  target_link_libraries(tipbox_game INTERFACE tipbox_engine)
endif()
