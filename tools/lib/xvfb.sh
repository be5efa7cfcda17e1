# Starts a private Xvfb server on a free display and exports DISPLAY; stops it on exit.
# KORVEL_XVFB_DISPLAY names it too, so a script run under it can tell it from a desktop.
# Sourced, never run.
start_xvfb() {
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  KORVEL_XVFB_PID=$!
  read -r -t 20 number <"$fifo" || number=
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
  export KORVEL_XVFB_DISPLAY="$DISPLAY"
  trap stop_xvfb EXIT
}

stop_xvfb() {
  if [ -n "${KORVEL_XVFB_PID:-}" ]; then
    kill "$KORVEL_XVFB_PID" 2>/dev/null || true
    wait "$KORVEL_XVFB_PID" 2>/dev/null || true
    KORVEL_XVFB_PID=
  fi
}
