# Shared warning flags; a target opts in with tipbox_warnings(target).
# TIPBOX_WERROR turns our own code's warnings into errors (CI sets it through .ci/run).
# Third-party headers come in as system includes (-isystem: find_package targets, SYSTEM
# include folders), so their warnings never count.
option(TIPBOX_WERROR "Treat warnings in our own code as errors" OFF)

function(tipbox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(TIPBOX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
