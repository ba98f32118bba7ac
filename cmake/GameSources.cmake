# The game code, floor by floor, each a static library that links only the floors below it
# (cmake/Layers.cmake: a floor's include path holds only the folders of what it links).
#   flow/shared (the static holders)  platform only
#   presentation                      the holders
#   time                              platform only
#   core                              the holders, presentation
#   services                          the holders, presentation, time
#   flow                              core, services, time, tools
#   goldflow                          flow
# tipbox_game is all of them, for the floors and programs above.
# Each folder contributes every .cpp it holds, so a new file needs no edit here.

# tipbox_game_floor(name folder deps...): the library tipbox_<name> of the folder's sources.
function(tipbox_game_floor name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(folder STREQUAL "flow")
    list(FILTER sources EXCLUDE REGEX "/flow/shared/")
  endif()
  add_library(tipbox_${name} STATIC ${sources})
  # The engine shows its users only platform/, the seam.
  target_link_libraries(tipbox_${name} PUBLIC tipbox_engine ${ARGN})
  tipbox_expose(tipbox_${name} PUBLIC ${name} ${folder})
  tipbox_warnings(tipbox_${name})
endfunction()

tipbox_game_floor(shared flow/shared)
tipbox_game_floor(presentation presentation tipbox_shared)
tipbox_game_floor(time time)
tipbox_game_floor(core core tipbox_shared tipbox_presentation)
tipbox_game_floor(services services tipbox_shared tipbox_presentation tipbox_time)
# The level tools' reader and solver check level texts from outside.
tipbox_game_floor(flow flow tipbox_core tipbox_services tipbox_time tipbox_tools)
tipbox_game_floor(goldflow goldflow tipbox_flow)

add_library(tipbox_game INTERFACE)
target_link_libraries(tipbox_game INTERFACE tipbox_goldflow tipbox_flow tipbox_services
  tipbox_core tipbox_time tipbox_presentation tipbox_shared)
