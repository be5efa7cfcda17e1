# The same sources for 64-bit Windows: the build the tests run in, on machines whose
# kernel cannot execute 32-bit x86 code (Wine's 64-bit loader runs them natively).
set(KORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
