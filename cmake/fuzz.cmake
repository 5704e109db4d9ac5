# libFuzzer targets of the readers of outside data (crates/dxf/fuzz,
# crates/io/fuzz; see the README beside each). They need clang; with any
# other compiler the option is ignored with a notice.
option(PLINWARK_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(PLINWARK_FUZZ_CLANG OFF)
if(PLINWARK_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(PLINWARK_FUZZ_CLANG ON)
  else()
    message(STATUS "PLINWARK_FUZZ: the fuzz targets need clang; ${CMAKE_CXX_COMPILER_ID} builds none")
  endif()
endif()

# Compiles the packages with coverage feedback for libFuzzer and with the
# address and undefined-behaviour sanitizers; whatever links them gets the
# sanitizer runtimes. clang warns where GCC does not: with WARNINGS_ONLY the
# packages keep their warnings but not as errors, GCC's builds hold them to
# that.
function(plinwark_fuzz_instrument)
  cmake_parse_arguments(F "WARNINGS_ONLY" "" "" ${ARGN})
  foreach(t ${F_UNPARSED_ARGUMENTS})
    target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${t} INTERFACE -fsanitize=address,undefined)
    if(F_WARNINGS_ONLY)
      target_compile_options(${t} PRIVATE -Wno-error)
    endif()
  endforeach()
endfunction()

# A fuzz target of the current package from fuzz/<name>.cpp, linking the
# given libraries.
function(plinwark_fuzz_target name)
  add_executable(${name} fuzz/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  plinwark_warnings(${name})
endfunction()
