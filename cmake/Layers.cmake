# The includes between the platform's layers (cmake/LayerTable.cmake): a
# file may include from its own layer's folders and those of the layers it
# builds on; a program knows only the API headers of platform/include,
# which it reaches with <...>.
#
# selvane_check_layers() reads every source and header of the platform and
# the programs when the build is configured, and stops it at an include
# that runs upwards.
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)

# The folders, as quoted includes name them ("gdi", "backend/headless"),
# that a file of `layer` may include from.
function(selvane_layer_includes layer out)
  set(allowed)
  foreach(reached IN LISTS selvane_layer_${layer}_reach)
    foreach(folder IN LISTS selvane_layer_${reached}_folders)
      string(REGEX REPLACE "^platform/" "" folder "${folder}")
      list(APPEND allowed ${folder})
    endforeach()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# The folder that a quoted include names, such as "gdi" for "gdi/dc.h" or
# "backend/headless" for "backend/headless/events.h"; empty for a file
# beside the includer.
function(selvane_include_folder path out)
  get_filename_component(folder "${path}" DIRECTORY)
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(selvane_check_file file allowed out_errors)
  set(errors ${${out_errors}})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" path "${line}")
    selvane_include_folder("${path}" folder)
    if(folder STREQUAL "")
      continue()
    endif()
    if(NOT folder IN_LIST allowed)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} "${file}")
      list(APPEND errors "${shown}: #include \"${path}\" reaches a layer above its own")
    endif()
  endforeach()
  set(${out_errors} ${errors} PARENT_SCOPE)
endfunction()

function(selvane_check_layers)
  set(errors)
  foreach(layer IN LISTS selvane_layers)
    selvane_layer_includes(${layer} allowed)
    foreach(folder IN LISTS selvane_layer_${layer}_folders)
      file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
      foreach(f IN LISTS files)
        selvane_check_file("${f}" "${allowed}" errors)
      endforeach()
    endforeach()
  endforeach()
  # The programs: their own folders, and the API headers by <...> alone.
  foreach(program saver install)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${program}/*.cpp ${CMAKE_SOURCE_DIR}/${program}/*.h)
    file(GLOB own RELATIVE ${CMAKE_SOURCE_DIR}/${program} LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${program}/*)
    foreach(f IN LISTS files)
      file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line IN LISTS lines)
        if(line MATCHES "\"(\\.\\./|platform/|backend/|kernel/|crt/|gdi/|user/|scrnsave/|start/)" OR line MATCHES "<SDL")
          file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} "${f}")
          list(APPEND errors "${shown}: ${line}: a program includes only the API headers and its own")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Includes across the platform's layers:\n  ${text}")
  endif()
endfunction()
