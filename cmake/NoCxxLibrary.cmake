# The programs (saver/, install/) are Windows 3.1 programs: they call their
# platform's API and its C run time, and nothing of the C++ library. The
# one exception is the cloud generator's fast forms, which say so at their
# top.
#
# The check reads every source and header of the programs and stops the
# build at an include of a C++ standard header (any <...> header whose name
# does not end in .h, the C++ wrappers of the C headers such as <cstdio>
# among them) or at "std::". Included by the build, it adds a step that
# runs it whenever one of those files changes, before the programs compile;
# run as a script (cmake -DSOURCE_DIR=... -P NoCxxLibrary.cmake), it checks
# the tree once.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
endif()

set(selvane_c_programs saver install)
# Files of the programs that may use the C++ library, as paths under the
# source tree.
set(selvane_cxx_library_allowed
  saver/clouds/fast.cpp
  saver/clouds/eight_lanes.cpp)

function(selvane_program_files source_dir out)
  set(found)
  foreach(program IN LISTS selvane_c_programs)
    file(GLOB_RECURSE files ${source_dir}/${program}/*.cpp ${source_dir}/${program}/*.h)
    list(APPEND found ${files})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(selvane_find_cxx_library source_dir out_errors)
  set(errors)
  selvane_program_files(${source_dir} files)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH shown ${source_dir} "${f}")
    if(shown IN_LIST selvane_cxx_library_allowed)
      continue()
    endif()
    file(READ "${f}" text)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*<[^>\n]*>" includes "${text}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^.*<([^>]*)>$" "\\1" header "${include}")
      if(NOT header MATCHES "\\.h$")
        list(APPEND errors "${shown}: #include <${header}>, a header of the C++ library")
      endif()
    endforeach()
    string(REGEX MATCHALL "std::[A-Za-z_0-9:]*" names "${text}")
    if(names)
      list(REMOVE_DUPLICATES names)
      list(JOIN names ", " shown_names)
      list(APPEND errors "${shown}: ${shown_names}, names of the C++ library")
    endif()
  endforeach()
  set(${out_errors} ${errors} PARENT_SCOPE)
endfunction()

# The step of the build: `target`, which the programs' libraries depend on.
function(selvane_check_cxx_library target)
  selvane_program_files(${CMAKE_SOURCE_DIR} files)
  set(stamp ${CMAKE_BINARY_DIR}/cxx_library.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/NoCxxLibrary.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/NoCxxLibrary.cmake
    COMMENT "Checking that the programs use nothing of the C++ library" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE_DIR)
  selvane_find_cxx_library(${SOURCE_DIR} errors)
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "The C++ library in the programs:\n  ${text}")
  endif()
endif()
