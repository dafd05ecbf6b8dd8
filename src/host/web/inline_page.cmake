# Writes OUTPUT: the page PAGE with the program's script PROGRAM where its marker stands. With
# SINGLE_FILE on, the page is all in one file: the icon ICON inside it, and no manifest, which
# only a served page has beside it.
#   cmake -DPAGE=page.html -DPROGRAM=quillmark.js -DSINGLE_FILE=ON -DICON=icon-32.png
#         -DOUTPUT=quillmark.html -P inline_page.cmake
file(READ ${PAGE} page)
file(READ ${PROGRAM} program)
string(FIND "${program}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} holds </script, which would end the page's script early")
endif()

# Replaces the marker in the page, which must hold it.
function(replace_marker marker replacement)
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${marker} to replace")
  endif()
  string(REPLACE "${marker}" "${replacement}" replaced "${page}")
  set(page "${replaced}" PARENT_SCOPE)
endfunction()

replace_marker("<script src=\"quillmark.js\"></script>" "<script>\n${program}</script>")
if(SINGLE_FILE)
  get_filename_component(iconName ${ICON} NAME)
  # A data address with each byte percent-encoded, which needs nothing but CMake to write.
  file(READ ${ICON} iconHex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "%\\1" iconBytes "${iconHex}")
  replace_marker("href=\"${iconName}\"" "href=\"data:image/png,${iconBytes}\"")
  replace_marker("<link rel=\"manifest\" href=\"quillmark.webmanifest\">\n" "")
endif()
file(WRITE ${OUTPUT} "${page}")
