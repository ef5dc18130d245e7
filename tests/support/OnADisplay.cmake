# ON_A_DISPLAY: the command that runs a test program on a virtual X display
# of its own (on-a-display beside this file), or empty when Xvfb or xauth is
# missing; the display tests are then not run.
find_program(OZMAR_XVFB Xvfb)
find_program(OZMAR_XAUTH xauth)
set(ON_A_DISPLAY "")
if(OZMAR_XVFB AND OZMAR_XAUTH)
  set(ON_A_DISPLAY ${CMAKE_CURRENT_LIST_DIR}/on-a-display)
endif()
