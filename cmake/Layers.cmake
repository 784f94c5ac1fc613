# The platform's layers, bottom first, and the folders each may include
# from: its own and those of the layers below it. A backend knows the
# screen model alone; the start-up knows everything; a program knows only
# the API headers of platform/include, which it reaches with <...>.
#
# selvane_check_layers() reads every source and header of the platform and
# the programs when the build is configured, and stops it at an include
# that runs upwards.

set(selvane_layer_core backend)
set(selvane_layer_kernel ${selvane_layer_core} kernel crt)
set(selvane_layer_gdi ${selvane_layer_kernel} gdi)
set(selvane_layer_user ${selvane_layer_gdi} user)
set(selvane_layer_scrnsave ${selvane_layer_user} scrnsave)
set(selvane_layer_headless ${selvane_layer_core} backend/headless)
set(selvane_layer_sdl ${selvane_layer_core} backend/sdl)
set(selvane_layer_web ${selvane_layer_core} backend/web)
set(selvane_layer_start ${selvane_layer_scrnsave} backend/headless backend/sdl backend/web start)

# folder (under the source tree) = the layer whose rules it follows
set(selvane_layer_folders
  "platform/backend=core" "platform/kernel=kernel" "platform/crt=kernel"
  "platform/gdi=gdi" "platform/user=user" "platform/scrnsave=scrnsave"
  "platform/backend/headless=headless" "platform/backend/sdl=sdl" "platform/backend/web=web"
  "platform/start=start")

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
  foreach(entry IN LISTS selvane_layer_folders)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 layer)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(f IN LISTS files)
      selvane_check_file("${f}" "${selvane_layer_${layer}}" errors)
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
