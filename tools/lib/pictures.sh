# The pictures of tools/play-pictures; sourced, never run. Needs $top.

# The files one run saves (walk, questmap or launcher).
play_pictures() {
  awk -v run="$1" '!/^#/ && NF >= 2 && $2 == run { print $1 }' "$top/tools/play-pictures"
}

# Fewer distinct colours than this is a blank picture: a black or one-colour window, a screen
# that never drew.
play_picture_min_colours=16

# Every picture of the runs given is in build/ and not blank; says what is wrong, 1 if anything.
check_play_pictures() {
  local run name colours status=0
  for run in "$@"; do
    for name in $(play_pictures "$run"); do
      if [ ! -s "$top/build/$name" ]; then
        echo "play: build/$name is missing" >&2
        status=1
        continue
      fi
      colours=$(convert "$top/build/$name" -format %k info: 2>/dev/null || echo 0)
      if [ "$colours" -lt "$play_picture_min_colours" ]; then
        echo "play: build/$name is blank ($colours colours)" >&2
        status=1
      fi
    done
  done
  [ "$status" = 0 ] && echo "play: every picture of the $* run is there: $(for run in "$@"; do play_pictures "$run"; done | wc -l) pictures"
  return "$status"
}
