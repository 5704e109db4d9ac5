# Strict warnings on our own code; third-party headers come in as system headers.
function(plinwark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 reports false overlaps inside libstdc++'s string concatenation at
  # -O3 (-Wrestrict); keep the warning off there so release builds work.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
