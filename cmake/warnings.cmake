# Strict warnings on our own code; third-party headers come in as system headers.
function(plinwark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
