# Link checks of the shared libraries, and the list of the build's targets.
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

# ozmar_export_list(target MAP version-script LIST export-list)
#   Links the shipped shared library `target` with its version script (what
#   leaves the library, by name or by pattern) and records its export list
#   (every symbol it may export, demangled, one a line), against which the
#   test ExportedTestHooks compares the built library (tools/check-exports).
function(ozmar_export_list target)
  cmake_parse_arguments(PARSE_ARGV 1 EXPORTS "" "MAP;LIST" "")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${EXPORTS_MAP}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${EXPORTS_MAP})
  set_property(GLOBAL APPEND PROPERTY OZMAR_EXPORT_LISTS "${target}=${EXPORTS_LIST}")
endfunction()

# The libraries and programs of the build, written to build-targets.txt in
# the build folder once every folder is read: one line per target, TARGET
# TYPE FILE FOLDER (the folder of its CMake file, from the source root).
# tools/check-layers checks every one of them.
function(ozmar_collect_targets folder result)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    ozmar_collect_targets(${subfolder} more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()
function(ozmar_write_build_targets)
  ozmar_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      get_target_property(folder ${target} SOURCE_DIR)
      file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
      if(folder STREQUAL "")
        set(folder ".")
      endif()
      string(APPEND lines "${target} ${type} $<TARGET_FILE:${target}> ${folder}\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/build-targets.txt CONTENT "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ozmar_write_build_targets)
