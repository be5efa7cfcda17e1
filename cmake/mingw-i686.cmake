# The shipped deliverables: 32-bit Windows, cross-compiled with mingw-w64.
set(KORVEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
