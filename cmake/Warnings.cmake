# Shared warning flags; a target opts in with tipbox_warnings(target).
function(tipbox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
