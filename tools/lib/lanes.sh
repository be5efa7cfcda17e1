# Screen lanes: the test programs that show windows (korvel_add_test ... SCREEN) run up to N at a
# time, each in a lane of its own: an Xvfb display and a Wine prefix, so its own wineserver with its
# own desktop, focus and keyboard, used by no other program meanwhile. tools/test starts the lanes
# and gives ctest one "screens" resource per lane; ctest names the one it hands a program in
# CTEST_RESOURCE_GROUP_<i>_SCREENS ("id:<lane>,slots:1") and tools/wine-run runs the program there.
# Without lanes (a program or ctest run by hand) every screen program shares the one display and
# prefix and takes the "screen" lock instead (tests/lanes). Sourced, never run.

# How many lanes tools/test starts: KORVEL_SCREEN_LANES, else one per two cores, 1 to 4 (a screen
# program keeps about two cores busy: the program and Wine's server and X drawing).
screen_lane_count() {
  if [ -n "${KORVEL_SCREEN_LANES:-}" ]; then
    echo "$KORVEL_SCREEN_LANES"
    return
  fi
  local lanes=$(($(nproc) / 2))
  [ "$lanes" -lt 1 ] && lanes=1
  [ "$lanes" -gt 4 ] && lanes=4
  echo "$lanes"
}

# How many whole-client matches (tests/e2e) tools/test runs at once: KORVEL_E2E_SLOTS, else two
# on six cores or more (a case keeps three to five cores busy with its clients, server and
# displays), else one.
e2e_slot_count() {
  if [ -n "${KORVEL_E2E_SLOTS:-}" ] && [ "$KORVEL_E2E_SLOTS" -ge 1 ] 2>/dev/null; then
    echo "$KORVEL_E2E_SLOTS"
    return
  fi
  if [ "$(nproc)" -ge 6 ]; then echo 2; else echo 1; fi
}

screen_lane_prefix() {
  echo "$KORVEL_WINEPREFIX-lane$1"
}

# The lane this program runs in, empty when none: KORVEL_SCREEN_LANE (tools/test's own start-up of
# a lane, or a hand run), else the one ctest handed it.
screen_lane() {
  if [ -n "${KORVEL_SCREEN_LANE:-}" ]; then
    echo "$KORVEL_SCREEN_LANE"
    return
  fi
  local group name spec
  for ((group = 0; group < ${CTEST_RESOURCE_GROUP_COUNT:-0}; group++)); do
    name="CTEST_RESOURCE_GROUP_$group"
    [ "${!name:-}" = screens ] || continue
    name="CTEST_RESOURCE_GROUP_${group}_SCREENS"
    spec=${!name:-}
    spec=${spec#id:}
    echo "${spec%%,*}"
    return
  done
}

# The display of lane $1 under tools/test, empty when there is none.
screen_lane_display() {
  local displays
  read -r -a displays <<<"${KORVEL_SCREEN_LANE_DISPLAYS:-}"
  echo "${displays[$1]:-}"
}
