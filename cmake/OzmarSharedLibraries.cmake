# Link checks of the shared libraries.
#
# ozmar_link_no_undefined(target)
#   Every reference of the shared library `target` must be resolved when it
#   is linked (-z defs), so a missing symbol shows at the build and not when
#   a program loads the library.  Not in the fuzz build: there clang links
#   the sanitizer and coverage runtimes into the programs only, and the
#   instrumented libraries reach them at load time, from the program that
#   loads them.
function(ozmar_link_no_undefined target)
  if(NOT OZMAR_BUILD_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
endfunction()
