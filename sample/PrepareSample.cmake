# A clean sample folder for the compile test: the scripts copied from the
# sources, the pictures drawn by the picture program (at least MINIMUM files,
# 90 when not given), the sample's product picture in out/ and its page-class
# libraries.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/scripts ${FOLDER}/pictures ${FOLDER}/out)
foreach(script IN LISTS SCRIPTS)
  file(COPY ${SOURCES}/${script} DESTINATION ${FOLDER}/scripts)
endforeach()
execute_process(COMMAND ${PICTURES} ${FOLDER}/pictures RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the picture program failed: ${result}")
endif()
# The sample's product picture that the launchers show while it loads, as
# the build puts it beside the archives (other users of this script draw
# none).
if(EXISTS ${FOLDER}/pictures/splash.png)
  file(COPY_FILE ${FOLDER}/pictures/splash.png ${FOLDER}/out/sample.png)
endif()
# The sample's page-class libraries where the build puts them: the
# authoring one beside the project file and the archives, the player one
# beside the archives (other users of this script name none).
if(AUTHORING_LIBRARY)
  file(COPY_FILE ${AUTHORING_LIBRARY} ${FOLDER}/scripts/libsamplepages.so)
  file(COPY_FILE ${AUTHORING_LIBRARY} ${FOLDER}/out/libsamplepages.so)
endif()
if(PLAYER_LIBRARY)
  file(COPY_FILE ${PLAYER_LIBRARY} ${FOLDER}/out/libsamplepages-player.so)
endif()
file(GLOB pictures ${FOLDER}/pictures/*)
list(LENGTH pictures count)
if(NOT MINIMUM)
  set(MINIMUM 90)
endif()
if(count LESS MINIMUM)
  message(FATAL_ERROR "the picture program drew ${count} pictures")
endif()
