# Read by ctest, after every test is known. Under tools/test's screen lanes (tools/lib/lanes.sh)
# each program that shows windows takes one of ctest's "screens" resources, its lane; without
# them they share the one display and take its lock in turn. (ctest only adds to a test's locks
# here, so the lock is never set anywhere else.)
if("$ENV{KORVEL_SCREEN_LANE_DISPLAYS}" STREQUAL "")
  set_tests_properties(${korvel_screen_tests} PROPERTIES RESOURCE_LOCK screen)
else()
  # Two of ctest's job slots each: a screen program keeps about two cores busy (the program, its
  # Wine server, and the X server and Mesa's threads drawing for it), so lanes running side by side
  # leave the machine no busier than a job a slot does.
  set_tests_properties(${korvel_screen_tests} PROPERTIES RESOURCE_GROUPS screens:1 PROCESSORS 2)
endif()

# The whole-client matches (tests/e2e) run as many at once as tools/test gives them slots
# (KORVEL_E2E_SLOTS, tools/lib/lanes.sh): each case has prefixes and displays of its own, and the
# chain of them is the run's longest. Without slots they take one lock in turn.
if("$ENV{KORVEL_E2E_SLOTS}" STREQUAL "")
  set_tests_properties(${korvel_e2e_tests} PROPERTIES RESOURCE_LOCK e2e)
else()
  set_tests_properties(${korvel_e2e_tests} PROPERTIES RESOURCE_GROUPS e2e:1)
endif()
