# The test host's project sources, shared by the tests (tests/CMakeLists.txt)
# and the settings-page viewer's host (tests/pagehost/review/): the picture
# program `ozmar_pagehost_pictures`, and the scripts in PAGEHOST_SOURCES,
# listed in PAGEHOST_SCRIPTS.  The host page is copied once for each further
# page class ("SettingsPageHost1" in "host1.pag" ...): a page class's scripts
# are compiled into a host page of its own, since a compile adds to what a
# page declares and the classes declare objects of the same names.  The
# compiler takes one page per page file.
include_guard(GLOBAL)
add_executable(ozmar_pagehost_pictures ${CMAKE_CURRENT_LIST_DIR}/../pictures/PageHostPictures.cpp)
target_link_libraries(ozmar_pagehost_pictures PRIVATE Platform)
set(PAGEHOST_SOURCES ${CMAKE_BINARY_DIR}/tests/pagehost-sources)
set(PAGEHOST_SCRIPTS pagehost.prj host.pag host.str)
configure_file(${CMAKE_CURRENT_LIST_DIR}/host.pag ${PAGEHOST_SOURCES}/host.pag COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/host.str ${PAGEHOST_SOURCES}/host.str COPYONLY)
file(READ ${CMAKE_CURRENT_LIST_DIR}/host.pag pagehost_page)
file(READ ${CMAKE_CURRENT_LIST_DIR}/pagehost.prj pagehost_project)
set(pagehost_page_list "PAGE('host.pag'),")
foreach(index RANGE 1 35)
  string(REPLACE "PAGE('SettingsPageHost')" "PAGE('SettingsPageHost${index}')" page_copy "${pagehost_page}")
  file(CONFIGURE OUTPUT ${PAGEHOST_SOURCES}/host${index}.pag CONTENT "${page_copy}" @ONLY)
  string(APPEND pagehost_page_list " PAGE('host${index}.pag'),")
  list(APPEND PAGEHOST_SCRIPTS host${index}.pag)
endforeach()
string(REPLACE "PAGE('host.pag')," "${pagehost_page_list}" pagehost_project "${pagehost_project}")
file(CONFIGURE OUTPUT ${PAGEHOST_SOURCES}/pagehost.prj CONTENT "${pagehost_project}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pagehost.prj
  ${CMAKE_CURRENT_LIST_DIR}/host.pag ${CMAKE_CURRENT_LIST_DIR}/host.str)
