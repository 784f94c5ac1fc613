cmake_minimum_required(VERSION 3.20)
# Run after the platform's libraries are built (cmake -P, with NM and
# LIBRARIES set: "layer=path;layer=path;..."): every symbol a library needs
# from another of the platform's libraries must come from a layer below it,
# whatever order a linker happens to read them in. A call that runs upwards
# stops the build here, with the symbol and the two libraries.
#
# The layers and what each may call: cmake/LayerTable.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)
foreach(layer IN LISTS selvane_layers)
  set(calls_${layer} ${selvane_layer_${layer}_reach})
  list(REMOVE_ITEM calls_${layer} ${layer})
endforeach()

set(layers)
foreach(entry IN LISTS LIBRARIES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 layer)
  list(GET pair 1 path)
  list(APPEND layers ${layer})
  set(path_${layer} "${path}")
  execute_process(COMMAND ${NM} -g --defined-only "${path}" OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm could not read ${path}")
  endif()
  string(REGEX MATCHALL "\n[0-9a-fA-F]+ [TDBRVWu] [^\n]+" defs "\n${out}")
  foreach(d IN LISTS defs)
    string(REGEX REPLACE "^\n[0-9a-fA-F]+ . " "" sym "${d}")
    # Weak and inline definitions (templates, inline functions) are made
    # in every library that uses them; only strong ones say where a
    # function lives.
    if(d MATCHES "^\n[0-9a-fA-F]+ [TDBR] ")
      set("owner_${sym}" ${layer})
    endif()
  endforeach()
endforeach()

set(errors)
foreach(layer IN LISTS layers)
  execute_process(COMMAND ${NM} -g --undefined-only "${path_${layer}}" OUTPUT_VARIABLE out ERROR_QUIET)
  string(REGEX MATCHALL "U [^\n]+" needs "${out}")
  list(REMOVE_DUPLICATES needs)
  foreach(n IN LISTS needs)
    string(SUBSTRING "${n}" 2 -1 sym)
    set(owner "${owner_${sym}}")
    if(owner AND NOT owner STREQUAL layer AND NOT owner IN_LIST calls_${layer})
      list(APPEND errors "${layer} calls ${sym}, which ${owner} defines")
    endif()
  endforeach()
endforeach()
if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Calls across the platform's layers:\n  ${text}")
endif()
