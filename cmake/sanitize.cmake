# PLINWARK_SANITIZE: every library, test and program of the tree built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Any undefined-behaviour
# report stops the program, so a test run under it passes only when clean.
if(PLINWARK_SANITIZE)
  if(PLINWARK_FUZZ)
    message(FATAL_ERROR "PLINWARK_SANITIZE and PLINWARK_FUZZ are separate builds; the fuzz build sanitizes its own targets")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# GCC 12 under -fsanitize=address reports -Wmaybe-uninitialized inside the
# standard library's std::variant and std::optional moves (json::Value's
# storage) where no value is ever read uninitialised, in whichever file
# inlines them. The warning stays on in every ordinary build, which compiles
# the same code without the sanitizers; only sanitizer builds drop it.
if(PLINWARK_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
