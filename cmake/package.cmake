# plinwark_package(<name> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...])
#
# One package: a static library from src/, public headers under include/, and
# (when tests/ holds sources) one GoogleTest program registered with CTest.
function(plinwark_package name)
  cmake_parse_arguments(P "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${P_DEPS} PRIVATE ${P_PRIVATE_DEPS})
  plinwark_warnings(${name})
  plinwark_unity(${name})

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests AND PLINWARK_BUILD_TESTS)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${P_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    # The test programs' own files compile at -Og in the optimised build
    # types: their assertions and fixtures are mostly code generation, which
    # -O2 makes a third slower to compile for no gain; the libraries they
    # test keep the build type's optimisation.
    target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
    plinwark_warnings(${name}_tests)
    plinwark_unity(${name}_tests)
    add_test(NAME ${name}_tests COMMAND ${name}_tests
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
endfunction()
