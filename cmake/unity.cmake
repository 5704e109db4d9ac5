# PLINWARK_UNITY_BUILD: compile the sources of each library and test program
# a few at a time as one translation unit, so that the heavy headers they all
# include (the drawing's entity records, the session, GoogleTest) are parsed
# and their inline code generated once per batch instead of once per file.
# Turn it off for one-file rebuilds while working on a single source.
#
# A batch is one translation unit: names that are file-local in a normal build
# (anonymous namespaces, `static` functions and constants, `using namespace`
# at file scope, macros) meet the same names of the other files of the batch.
# Two files of one target defining the same such name, in the same namespace,
# break the unity build with "redefinition of" or "call of overloaded ... is
# ambiguous". Give the helper a name that says which file it serves, or keep
# a test file's helpers and tests inside a namespace named after the file.
# Which files share a batch follows the sorted file list, so a new file can
# move the batch boundaries: build with the option on before merging.
option(PLINWARK_UNITY_BUILD "Compile sources in batches as one translation unit each (faster clean builds)" ON)
set(PLINWARK_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# plinwark_unity(<target>...)
function(plinwark_unity)
  if(NOT PLINWARK_UNITY_BUILD)
    return()
  endif()
  foreach(t ${ARGN})
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PLINWARK_UNITY_BATCH})
    # GCC takes every source after the first of a batch for a header and
    # warns when a type of it holds or derives from a file-local type (a test
    # fixture, a tree of file-local items). Each such type still lives in one
    # translation unit only, as it did before batching.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# plinwark_unity_skip(<file>...)
#
# Files of the calling directory compiled on their own even in a unity build:
# those whose cost is their own template expansion (record codecs, Boost's
# trees), which a batch does not share while it adds up their memory.
function(plinwark_unity_skip)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# plinwark_unity_batch(<size> <target>...)
#
# A smaller batch for targets whose files each expand many templates of their
# own (the record codecs' users: the document and DXF packages and their
# tests): eight of them together pass a job's memory budget of 1 GiB.
function(plinwark_unity_batch size)
  foreach(t ${ARGN})
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
    endif()
  endforeach()
endfunction()
