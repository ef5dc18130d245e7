# Checks that the fuzz entries and the files of tests/fuzz/ agree, and that
# the fuzz preset builds every entry:
# - every harness/*.cpp is a source of some entry, every corpus/<name>/
#   belongs to an entry, and every entry has a corpus folder with a seed;
# - the build preset "fuzz" builds the aggregate "fuzzers" (which every
#   entry joins), or else names each <name>_fuzzer.
#
#   cmake -DENTRIES=<file> -DFUZZ_SOURCE=<tests/fuzz> -DPRESETS=<CMakePresets.json> -P CheckFuzzEntries.cmake
#
# ENTRIES holds one line per entry, written by tests/fuzz/CMakeLists.txt:
# the name, then its sources under harness/ (relative to FUZZ_SOURCE).
# Every finding is printed; any finding fails the check.
cmake_minimum_required(VERSION 3.25)

set(findings "")
macro(finding text)
  list(APPEND findings "${text}")
endmacro()

file(STRINGS "${ENTRIES}" lines)
set(names "")
set(harnesses "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" words "${line}")
  list(POP_FRONT words name)
  list(APPEND names ${name})
  list(APPEND harnesses ${words})
endforeach()

file(GLOB present RELATIVE "${FUZZ_SOURCE}" "${FUZZ_SOURCE}/harness/*.cpp")
foreach(file IN LISTS present)
  if(NOT file IN_LIST harnesses)
    finding("${file} is the source of no ozmar_fuzzer entry")
  endif()
endforeach()

file(GLOB corpora LIST_DIRECTORIES true RELATIVE "${FUZZ_SOURCE}/corpus" "${FUZZ_SOURCE}/corpus/*")
foreach(folder IN LISTS corpora)
  if(IS_DIRECTORY "${FUZZ_SOURCE}/corpus/${folder}" AND NOT folder IN_LIST names)
    finding("corpus/${folder}/ belongs to no ozmar_fuzzer entry")
  endif()
endforeach()
foreach(name IN LISTS names)
  file(GLOB seeds "${FUZZ_SOURCE}/corpus/${name}/*")
  if(NOT seeds)
    finding("the entry ${name} has no seed in corpus/${name}/")
  endif()
endforeach()

file(READ "${PRESETS}" presets)
string(JSON count LENGTH "${presets}" buildPresets)
set(targets "")
set(found FALSE)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON preset GET "${presets}" buildPresets ${i} name)
    if(preset STREQUAL "fuzz")
      set(found TRUE)
      string(JSON listed ERROR_VARIABLE none GET "${presets}" buildPresets ${i} targets)
      if(NOT none)
        string(JSON length LENGTH "${listed}")
        if(length GREATER 0)
          math(EXPR lastTarget "${length} - 1")
          foreach(j RANGE ${lastTarget})
            string(JSON target GET "${listed}" ${j})
            list(APPEND targets ${target})
          endforeach()
        endif()
      endif()
    endif()
  endforeach()
endif()
if(NOT found)
  finding("CMakePresets.json has no build preset \"fuzz\"")
elseif(targets AND NOT "fuzzers" IN_LIST targets)
  # A hand-kept list: it must name every entry.
  foreach(name IN LISTS names)
    if(NOT "${name}_fuzzer" IN_LIST targets)
      finding("the build preset \"fuzz\" does not build ${name}_fuzzer (build the target \"fuzzers\")")
    endif()
  endforeach()
endif()

list(LENGTH names entries)
if(findings)
  foreach(text IN LISTS findings)
    message("${text}")
  endforeach()
  message(FATAL_ERROR "The fuzz entries and tests/fuzz/ disagree (${entries} entries)")
endif()
message("${entries} fuzz entries, each with its harness and corpus, all built by the fuzz preset")
