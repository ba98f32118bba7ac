# The floors' include paths: each target sees only the folders of what it links.
# A floor's folder is exposed through a folder of the build tree that holds a link to it under
# its own path (layers/<name>/flow -> <source>/flow), so "#include "flow/Game.h"" keeps its
# form, yet resolves only where the flow is linked. An include of a floor above is then a
# missing file, refused by the compiler.

# tipbox_expose(target PUBLIC|PRIVATE|INTERFACE name path...): the source folders or files
# `path` (from the source root), under build/layers/<name>, on the target's include path.
function(tipbox_expose target scope name)
  set(dir ${CMAKE_BINARY_DIR}/layers/${name})
  foreach(path ${ARGN})
    set(link ${dir}/${path})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # A link left from a tree elsewhere (a moved checkout) is made again.
    set(target_now "")
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} target_now)
    endif()
    if(NOT target_now STREQUAL "${CMAKE_SOURCE_DIR}/${path}")
      file(REMOVE ${link})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${dir})
endfunction()
