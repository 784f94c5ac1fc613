# The Windows build (cmake/mingw-w64.cmake): selvane.scr and install.exe
# from the same saver/ and install/ sources and the same resource scripts,
# on the system's own KERNEL, USER and GDI. What Windows does not have is
# the platform's: the screen saver library (platform/scrnsave/windows/) and
# the run time's generator and clock (platform/crt/).
enable_language(RC)

# Win16's keyword for data beyond 64 KiB means nothing to a 32- or 64-bit
# program.
add_compile_definitions(_huge=)
# No DLL of the compiler's run time to carry along: each program is one file.
add_link_options(-static)

set(selvane_windows_include ${CMAKE_SOURCE_DIR}/platform/scrnsave/windows/include)

# A program's application manifest (cmake/windows.manifest.in), linked in
# through a resource script of its own that windres compiles: resource 1 of
# type 24, where Windows looks for it. `level` is the execution level the
# program asks for, `why` says why in the manifest.
function(selvane_windows_manifest target name description level why)
  set(MANIFEST_NAME ${name})
  set(MANIFEST_DESCRIPTION ${description})
  set(MANIFEST_LEVEL ${level})
  set(MANIFEST_WHY ${why})
  set(manifest ${CMAKE_BINARY_DIR}/manifests/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows.manifest.in ${manifest} @ONLY)
  set(script ${CMAKE_BINARY_DIR}/manifests/${target}_manifest.rc)
  file(WRITE ${script} "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${script})
  set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endfunction()

add_library(selvane_windows_platform STATIC
  platform/scrnsave/windows/scrnsave.cpp platform/scrnsave/buffers.cpp platform/scrnsave/saver_rules.cpp
  platform/crt/rand.cpp platform/crt/windows/time.cpp)
target_include_directories(selvane_windows_platform PUBLIC ${selvane_windows_include}
                                                    PRIVATE ${CMAKE_SOURCE_DIR}/platform)

# The saver: every source of saver/ and its script, compiled by windres.
file(GLOB_RECURSE saver_sources CONFIGURE_DEPENDS saver/*.cpp)
add_library(selvane_saver OBJECT ${saver_sources})
target_include_directories(selvane_saver PUBLIC saver ${selvane_windows_include})
add_dependencies(selvane_saver programs_cxx_library_checked)
add_executable(selvane_scr WIN32 saver/resources/selvane.rc)
target_include_directories(selvane_scr PRIVATE saver/resources)
target_link_libraries(selvane_scr PRIVATE selvane_saver selvane_windows_platform)
set_target_properties(selvane_scr PROPERTIES OUTPUT_NAME selvane SUFFIX .scr
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
selvane_windows_manifest(selvane_scr Selvane.ScreenSaver "Selvane" asInvoker
  "The saver runs as the user who starts it.")

# The installer.
add_executable(selvane_install WIN32 install/install.cpp install/install.rc)
target_include_directories(selvane_install PRIVATE install)
set_target_properties(selvane_install PROPERTIES OUTPUT_NAME install
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(selvane_install programs_cxx_library_checked)
selvane_windows_manifest(selvane_install Selvane.Install "Selvane Installation" requireAdministrator
  "Windows lets only an administrator write to the Windows directory, so the installer asks to run as one.")

# The programs that the tests under Wine drive the Windows build with.
if(SELVANE_TESTS AND EXISTS ${CMAKE_SOURCE_DIR}/tests/windows/programs/CMakeLists.txt)
  add_subdirectory(tests/windows/programs)
endif()
