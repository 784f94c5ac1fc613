# The saver as a web page: selvane.html (and the same page as index.html),
# selvane.js and selvane.wasm in site/ of the build folder, a folder that
# holds the page alone and can be served as it is. The program's waits
# sleep in the page through Asyncify. The bitmap faces that GDI reads by
# path, and the scalable faces that fontconfig finds for it in the other
# builds (text at a scale above 1), are packed into the page's file system
# at the paths Debian installs them at; there GDI finds the scalable ones
# by the family and style in their files.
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
# The scalable faces of the dialogs' family (the sans: "Helv" and the system
# font) in its four styles, as fontconfig matches them for GDI.
set(web_scalable_families "Liberation Sans" "Nimbus Sans")
find_program(web_fc_match fc-match)
set(web_scalable_fonts)
foreach(style "weight=regular:slant=roman" "weight=bold:slant=roman" "weight=regular:slant=italic"
              "weight=bold:slant=italic")
  set(match)
  if(web_fc_match)
    list(JOIN web_scalable_families "," wanted)
    execute_process(COMMAND ${web_fc_match} -f "%{family[0]}|%{file}" "${wanted}:${style}:scalable=true"
                    OUTPUT_VARIABLE match ERROR_QUIET)
  endif()
  string(REPLACE "|" ";" match "${match}")
  list(LENGTH match parts)
  if(parts EQUAL 2)
    list(GET match 0 family)
    list(GET match 1 file)
    if(family IN_LIST web_scalable_families AND file MATCHES "^/usr/share/fonts/.*\\.(ttf|otf)$")
      list(APPEND web_scalable_fonts ${file})
    endif()
  endif()
endforeach()
if(NOT web_scalable_fonts)
  message(WARNING "fontconfig finds no ${web_scalable_families} (install fonts-liberation or fonts-urw-base35): "
                  "on a high-DPI screen the page draws its text with the bitmap faces enlarged")
endif()
list(APPEND web_fonts ${web_scalable_fonts})

set(web_font_options)
foreach(font IN LISTS web_fonts)
  list(APPEND web_font_options "SHELL:--embed-file ${font}@${font}")
endforeach()

set(web_site ${CMAKE_BINARY_DIR}/site)
set_target_properties(selvane_scr PROPERTIES OUTPUT_NAME selvane SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${web_site})
target_link_options(selvane_scr PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[selvane_web_wait] -sASYNCIFY_STACK_SIZE=131072
  # A pointer's upper 16 bits are never 0, as on the original, where they
  # were a segment: the programs tell a resource's number from its name so
  # (IS_INTRESOURCE). The program's data starts at 64 KiB.
  -sGLOBAL_BASE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
  # The page starts the program again itself ("Start Selvane" full screen).
  -sEXPORTED_RUNTIME_METHODS=[callMain]
  # (Debian's emscripten cannot run its HTML minifier.)
  -sMINIFY_HTML=0
  "SHELL:--js-library ${web_dir}/selvane_glue.js" "SHELL:--shell-file ${web_dir}/selvane_shell.html"
  ${web_font_options})
set_property(TARGET selvane_scr APPEND PROPERTY LINK_DEPENDS
  ${web_dir}/selvane_glue.js ${web_dir}/selvane_shell.html ${web_fonts})
# The site's start page: the page itself, so that the folder's address opens it.
add_custom_command(TARGET selvane_scr POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${web_site}/selvane.html ${web_site}/index.html VERBATIM)
# Beside the page, what it ships with: the program's icon as the site's
# icon (which browsers ask for), the licence, and the notices of what it
# packs from others (the faces, FreeType built from Debian's source, the
# run time of emscripten), from their Debian packages' copyright files as
# installed. FreeType's licence asks for its credit in the documentation.
set(web_freetype_copyright /usr/share/doc/libfreetype6/copyright)
set(web_freetype_years "1996-2022")
if(EXISTS ${web_freetype_copyright})
  file(STRINGS ${web_freetype_copyright} web_freetype_line REGEX "^Copyright: [0-9-]+ David Turner" LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright: ([0-9-]+) .*" "\\1" web_freetype_years "${web_freetype_line}")
endif()
add_custom_command(TARGET selvane_scr POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/saver/resources/selvane.ico ${web_site}/favicon.ico
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${web_site}/LICENSE.txt
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/notices.sh ${web_site}/THIRD-PARTY-NOTICES.txt
    --credit "Portions of this software are copyright (c) ${web_freetype_years} The FreeType Project (www.freetype.org). All rights reserved."
    ${web_fonts} ${web_freetype_copyright} /usr/share/doc/emscripten/copyright
  VERBATIM)
