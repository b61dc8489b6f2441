cmake_minimum_required(VERSION 3.25)
# Fails when a file of library LIBRARY includes a header of a platform area or application
# folder whose library is not in ALLOWED (the library itself and every library it may use).
# An include "vantelo/measure/Core.h" belongs to vantelo_measure, "platform/ui/View.h" to
# platform_ui. Run by vantelo_library at configure time and at build time; both lists come
# joined by "|".
string(REPLACE "|" ";" ALLOWED "${ALLOWED}")
string(REPLACE "|" ";" FILES "${FILES}")
set(violations "")
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](platform|vantelo)/[^/\">]+/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "(platform|vantelo)/([^/\">]+)/" match "${line}")
    set(owner "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
    if(NOT owner IN_LIST ALLOWED)
      string(STRIP "${line}" line)
      string(APPEND violations "  ${file}: ${line} (${owner})\n")
    endif()
  endforeach()
endforeach()
if(violations)
  list(JOIN ALLOWED ", " allowed_text)
  message(FATAL_ERROR "${LIBRARY} may use only ${allowed_text}, but:\n${violations}"
                      "Move the code down, or let the lower library own an interface that this one implements.")
endif()
