# Each library sees its own folder and the folders below it, and nothing else. Includes are
# written from the repository root ("client/gui/widgets/dialog/KepGuiDialog.h"), and each library's only
# include root is one of its own under the build tree that holds links to just the folders
# tools/check-layers lets it reach, so an include that runs up the layers is simply not found.
#   korvel_layers(<target> <folder>)   <folder> as named in tools/check-layers' table
# Tests and benches take the whole source tree (include_directories in their folders).
set(KORVEL_CHECK_LAYERS ${PROJECT_SOURCE_DIR}/tools/check-layers)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVEL_CHECK_LAYERS})

function(korvel_layers target folder)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${KORVEL_CHECK_LAYERS} --reach ${folder}
    OUTPUT_VARIABLE reach OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/check-layers has no row for ${folder} (the folder of ${target})")
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  # Links a shorter table no longer gives go first (removing a link never touches its folder).
  file(GLOB_RECURSE old LIST_DIRECTORIES true ${root}/*)
  foreach(link ${old})
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
  endforeach()
  set(linked)
  foreach(reached ${reach})
    # A folder with a row of its own inside a folder already linked comes with that folder's
    # link (tools/check-layers still holds it to its own row).
    set(inside FALSE)
    foreach(outer ${linked})
      string(FIND "${reached}/" "${outer}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(inside)
      continue()
    endif()
    list(APPEND linked ${reached})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${reached})
      get_filename_component(parent ${root}/${reached} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${reached} ${root}/${reached} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()
