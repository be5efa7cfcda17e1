# Starts a private Xvfb server on a free display and exports DISPLAY; stops it on exit.
# KORVEL_XVFB_DISPLAY names it too, so a script run under it can tell it from a desktop.
# start_xvfb_lanes N starts N more, one per screen lane (tools/lib/lanes.sh), and exports
# KORVEL_SCREEN_LANE_DISPLAYS, their displays in lane order; stop_xvfb stops them all.
# Sourced, never run.
KORVEL_XVFB_PIDS=()

# One more server; its display in KORVEL_XVFB_STARTED.
start_one_xvfb() {
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  KORVEL_XVFB_PIDS+=($!)
  read -r -t 20 number <"$fifo" || number=
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  KORVEL_XVFB_STARTED=":$number"
}

start_xvfb() {
  trap stop_xvfb EXIT
  start_one_xvfb || return 1
  export DISPLAY="$KORVEL_XVFB_STARTED"
  export KORVEL_XVFB_DISPLAY="$DISPLAY"
}

start_xvfb_lanes() {
  local lane displays=()
  trap stop_xvfb EXIT
  for ((lane = 0; lane < $1; lane++)); do
    start_one_xvfb || return 1
    displays+=("$KORVEL_XVFB_STARTED")
  done
  export KORVEL_SCREEN_LANE_DISPLAYS="${displays[*]}"
}

stop_xvfb() {
  local pid
  for pid in "${KORVEL_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  KORVEL_XVFB_PIDS=()
}
