# The saver as a web page: selvane.html, selvane.js and selvane.wasm in the
# build folder. The program's waits sleep in the page through Asyncify; the
# bitmap faces that GDI reads by path are packed into the page's file
# system at the paths Debian installs them at.
set(web_dir ${CMAKE_SOURCE_DIR}/platform/backend/web)
set(web_font_dir /usr/share/fonts/X11)
set(web_fonts)
foreach(family helv cour tim)
  file(GLOB found ${web_font_dir}/75dpi/${family}*-ISO8859-1.pcf.gz ${web_font_dir}/100dpi/${family}*-ISO8859-1.pcf.gz)
  list(APPEND web_fonts ${found})
endforeach()
if(NOT web_fonts)
  message(WARNING "no bitmap faces in ${web_font_dir} (install xfonts-75dpi and xfonts-100dpi): the page's text is not drawn")
endif()
set(web_font_options)
foreach(font IN LISTS web_fonts)
  list(APPEND web_font_options "SHELL:--embed-file ${font}@${font}")
endforeach()

set_target_properties(selvane_scr PROPERTIES OUTPUT_NAME selvane SUFFIX .html)
target_link_options(selvane_scr PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[selvane_web_wait] -sASYNCIFY_STACK_SIZE=131072
  # A pointer's upper 16 bits are never 0, as on the original, where they
  # were a segment: the programs tell a resource's number from its name so
  # (IS_INTRESOURCE). The program's data starts at 64 KiB.
  -sGLOBAL_BASE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
  # (Debian's emscripten cannot run its HTML minifier.)
  -sMINIFY_HTML=0
  "SHELL:--js-library ${web_dir}/selvane_glue.js" "SHELL:--shell-file ${web_dir}/selvane_shell.html"
  ${web_font_options})
set_property(TARGET selvane_scr APPEND PROPERTY LINK_DEPENDS
  ${web_dir}/selvane_glue.js ${web_dir}/selvane_shell.html ${web_fonts})
