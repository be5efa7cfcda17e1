# Shared settings of the project's scripts; sourced, never run.
: "${KORVEL_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/korvel}"
: "${KORVEL_DEPS_DIR:=$KORVEL_CACHE/deps}"
: "${KORVEL_WINEPREFIX:=$KORVEL_CACHE/wineprefix64}"
export KORVEL_CACHE KORVEL_DEPS_DIR KORVEL_WINEPREFIX
