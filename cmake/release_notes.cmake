# The release's notes (assets/desktop/release_notes.txt) as the AppStream
# data and the Debian changelog want them. After include():
#   TUVO_RELEASE_SUMMARY   what the release is, one line of plain text
#   TUVO_RELEASE_CHANGES   the changes, a list of plain-text lines
#   TUVO_RELEASE_DATE_RFC2822   the release date as a changelog writes it
#   TUVO_RELEASE_MONTH     its month and year, as a manual page's header has it
set(tuvo_release_notes ${PROJECT_SOURCE_DIR}/assets/desktop/release_notes.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tuvo_release_notes})
file(STRINGS ${tuvo_release_notes} tuvo_note_lines ENCODING UTF-8)
set(TUVO_RELEASE_SUMMARY "")
set(TUVO_RELEASE_CHANGES "")
foreach(line IN LISTS tuvo_note_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  elseif(line MATCHES "^- (.+)$")
    list(APPEND TUVO_RELEASE_CHANGES "${CMAKE_MATCH_1}")
  elseif(TUVO_RELEASE_SUMMARY STREQUAL "")
    set(TUVO_RELEASE_SUMMARY "${line}")
  else()
    message(FATAL_ERROR "${tuvo_release_notes}: \"${line}\" is neither the summary nor a change (\"- ...\")")
  endif()
endforeach()
if(TUVO_RELEASE_SUMMARY STREQUAL "")
  message(FATAL_ERROR "${tuvo_release_notes}: no line says what the release is")
endif()

if(NOT TUVO_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "TUVO_RELEASE_DATE must be YYYY-MM-DD, not \"${TUVO_RELEASE_DATE}\"")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${TUVO_RELEASE_DATE} 00:00:00"
                OUTPUT_VARIABLE TUVO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE tuvo_date_status)
if(NOT tuvo_date_status EQUAL 0)
  message(FATAL_ERROR "'date' cannot read the release date ${TUVO_RELEASE_DATE}")
endif()
# The month and year, as a manual page's header gives its date.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d "${TUVO_RELEASE_DATE} 00:00:00" "+%B %Y"
                OUTPUT_VARIABLE TUVO_RELEASE_MONTH OUTPUT_STRIP_TRAILING_WHITESPACE)

# Sets `out` to `text` broken into lines of at most `width` characters, the
# first starting with `first`, the others with `next`.
function(tuvo_wrap out text width first next)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(current "${first}")
  set(empty TRUE)
  foreach(word IN LISTS words)
    string(LENGTH "${current} ${word}" length)
    if(empty)
      set(current "${current}${word}")
      set(empty FALSE)
    elseif(length GREATER width)
      string(APPEND result "${current}\n")
      set(current "${next}${word}")
    else()
      set(current "${current} ${word}")
    endif()
  endforeach()
  set(${out} "${result}${current}" PARENT_SCOPE)
endfunction()
