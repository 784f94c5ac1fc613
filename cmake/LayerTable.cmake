# The platform's layers, bottom first: the one table of them. Each layer
# names its library, the folders of its sources, and the layers right
# below it that it builds on; it may use its own folders and those of every
# layer it builds on, directly or through another. A backend knows the
# screen model alone; the start-up knows everything.
#
# Read by the build (cmake/Layers.cmake: the includes; CMakeLists.txt: the
# libraries whose calls are checked) and by cmake/CheckLinks.cmake (the
# calls), which cmake -P runs.
#
# After selvane_layer(NAME ...): selvane_layers lists the layers in order;
# selvane_layer_NAME_library is its library, selvane_layer_NAME_folders its
# folders under the source tree, and selvane_layer_NAME_reach NAME and
# every layer it may use.
macro(selvane_layer name)
  cmake_parse_arguments(selvane_layer_args "" "LIBRARY" "FOLDERS;USES" ${ARGN})
  list(APPEND selvane_layers ${name})
  set(selvane_layer_${name}_library ${selvane_layer_args_LIBRARY})
  set(selvane_layer_${name}_folders ${selvane_layer_args_FOLDERS})
  set(selvane_layer_${name}_reach ${name})
  foreach(below IN LISTS selvane_layer_args_USES)
    if(NOT DEFINED selvane_layer_${below}_reach)
      message(FATAL_ERROR "The layer ${name} builds on ${below}, which is not a layer below it")
    endif()
    list(APPEND selvane_layer_${name}_reach ${selvane_layer_${below}_reach})
  endforeach()
  list(REMOVE_DUPLICATES selvane_layer_${name}_reach)
endmacro()

set(selvane_layers)
selvane_layer(core     LIBRARY platform_core     FOLDERS platform/backend)
selvane_layer(kernel   LIBRARY platform_kernel   FOLDERS platform/kernel platform/crt USES core)
selvane_layer(gdi      LIBRARY platform_gdi      FOLDERS platform/gdi                 USES kernel)
selvane_layer(user     LIBRARY platform_user     FOLDERS platform/user                USES gdi)
selvane_layer(scrnsave LIBRARY scrnsave          FOLDERS platform/scrnsave            USES user)
selvane_layer(headless LIBRARY platform_headless FOLDERS platform/backend/headless    USES core)
selvane_layer(sdl      LIBRARY platform_sdl      FOLDERS platform/backend/sdl         USES core)
selvane_layer(web      LIBRARY platform_web      FOLDERS platform/backend/web         USES core)
selvane_layer(start    LIBRARY platform_start    FOLDERS platform/start               USES scrnsave headless sdl web)
