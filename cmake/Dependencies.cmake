# Third-party libraries: zlib comes from Debian's mingw package; the others are
# Debian source packages (fetched by tools/setup outside the tree) compiled here.
if(NOT KORVEL_DEPS_DIR)
  if(DEFINED ENV{KORVEL_DEPS_DIR})
    set(KORVEL_DEPS_DIR $ENV{KORVEL_DEPS_DIR})
  else()
    set(KORVEL_DEPS_DIR $ENV{HOME}/.cache/korvel/deps)
  endif()
endif()
set(KORVEL_DEPS_DIR ${KORVEL_DEPS_DIR} CACHE PATH "Unpacked dependency sources (tools/setup)")

function(korvel_dep_source name outvar)
  set(dir ${KORVEL_DEPS_DIR}/${name}/src)
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "Source of ${name} missing in ${KORVEL_DEPS_DIR}: run tools/setup")
  endif()
  set(${outvar} ${dir} PARENT_SCOPE)
endfunction()

# Third-party code is not ours to warn about.
set(KORVEL_DEP_FLAGS -w)

find_library(KORVEL_ZLIB NAMES libz.a z REQUIRED)
find_path(KORVEL_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(korvel_zlib INTERFACE)
target_link_libraries(korvel_zlib INTERFACE ${KORVEL_ZLIB})
target_include_directories(korvel_zlib SYSTEM INTERFACE ${KORVEL_ZLIB_INCLUDE})

korvel_dep_source(minizip MINIZIP_DIR)
add_library(korvel_minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/ioapi.c)
target_include_directories(korvel_minizip SYSTEM PUBLIC ${MINIZIP_DIR})
target_compile_options(korvel_minizip PRIVATE ${KORVEL_DEP_FLAGS})
target_link_libraries(korvel_minizip PUBLIC korvel_zlib)

# libdeflate: whole deflated pack entries inflate in one call, and the CRC-32 of pack entries.
korvel_dep_source(libdeflate DEFLATE_DIR)
add_library(korvel_deflate STATIC
  ${DEFLATE_DIR}/lib/deflate_decompress.c ${DEFLATE_DIR}/lib/crc32.c ${DEFLATE_DIR}/lib/utils.c
  ${DEFLATE_DIR}/lib/x86/cpu_features.c)
target_include_directories(korvel_deflate SYSTEM PUBLIC ${DEFLATE_DIR})
target_compile_options(korvel_deflate PRIVATE ${KORVEL_DEP_FLAGS})

korvel_dep_source(tinyxml TINYXML_DIR)
add_library(korvel_tinyxml STATIC
  ${TINYXML_DIR}/tinyxml.cpp ${TINYXML_DIR}/tinystr.cpp
  ${TINYXML_DIR}/tinyxmlerror.cpp ${TINYXML_DIR}/tinyxmlparser.cpp)
target_include_directories(korvel_tinyxml SYSTEM PUBLIC ${TINYXML_DIR})
target_compile_options(korvel_tinyxml PRIVATE ${KORVEL_DEP_FLAGS})

korvel_dep_source(libogg OGG_DIR)
set(INCLUDE_INTTYPES_H 0)
set(INCLUDE_STDINT_H 1)
set(INCLUDE_SYS_TYPES_H 0)
set(SIZE16 int16_t)
set(USIZE16 uint16_t)
set(SIZE32 int32_t)
set(USIZE32 uint32_t)
set(SIZE64 int64_t)
set(USIZE64 uint64_t)
configure_file(${OGG_DIR}/include/ogg/config_types.h.in ${CMAKE_BINARY_DIR}/deps/include/ogg/config_types.h @ONLY)
add_library(korvel_ogg STATIC ${OGG_DIR}/src/framing.c ${OGG_DIR}/src/bitwise.c)
target_include_directories(korvel_ogg SYSTEM PUBLIC ${OGG_DIR}/include ${CMAKE_BINARY_DIR}/deps/include)
target_compile_options(korvel_ogg PRIVATE ${KORVEL_DEP_FLAGS})

korvel_dep_source(libvorbis VORBIS_DIR)
set(VORBIS_LIB_SOURCES analysis bitrate block codebook envelope floor0 floor1 info lookup
  lpc lsp mapping0 mdct psy registry res0 sharedbook smallft synthesis window vorbisfile)
list(TRANSFORM VORBIS_LIB_SOURCES PREPEND ${VORBIS_DIR}/lib/)
list(TRANSFORM VORBIS_LIB_SOURCES APPEND .c)
add_library(korvel_vorbis STATIC ${VORBIS_LIB_SOURCES})
target_include_directories(korvel_vorbis SYSTEM PUBLIC ${VORBIS_DIR}/include PRIVATE ${VORBIS_DIR}/lib)
target_compile_options(korvel_vorbis PRIVATE ${KORVEL_DEP_FLAGS})
target_link_libraries(korvel_vorbis PUBLIC korvel_ogg)

# GoogleTest from the sources Debian's googletest package installs.
set(KORVEL_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
