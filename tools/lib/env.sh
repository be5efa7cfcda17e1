# Shared settings of the project's scripts; sourced, never run.
: "${KORVEL_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/korvel}"
: "${KORVEL_DEPS_DIR:=$KORVEL_CACHE/deps}"
: "${KORVEL_WINEPREFIX:=$KORVEL_CACHE/wineprefix64}"
export KORVEL_CACHE KORVEL_DEPS_DIR KORVEL_WINEPREFIX
# One compiler cache for every checkout of the tree (worktrees, CI's clone): paths below the
# checkout are hashed relative to it, and the working folder is left out of the hash.
if [ -n "${top:-}" ]; then
  export CCACHE_BASEDIR="$top"
  export CCACHE_NOHASHDIR=1
fi
: "${CCACHE_MAXSIZE:=20G}"
export CCACHE_MAXSIZE
# Files compiled with a precompiled header hit the cache only when it may hash the header instead
# of every macro and time stamp in it.
: "${CCACHE_SLOPPINESS:=pch_defines,time_macros}"
export CCACHE_SLOPPINESS
# A file compiled with a precompiled header hashes that header (over 100 MB) on every lookup;
# remembering each file's hash by its inode and times makes a cache hit take a tenth of a second
# instead of four.
: "${CCACHE_INODECACHE:=1}"
export CCACHE_INODECACHE
