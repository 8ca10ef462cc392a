# Makes a text from its template with the keyboard map put in: runs
# tuvo-keys in MODE and puts what it prints for @VARIABLE@ (no last newline);
# @PROJECT_VERSION@ and @TUVO_TITLE@ give the project's one version.
# cmake -DTOOL=tuvo-keys -DMODE=text|man -DVARIABLE=NAME -DTEMPLATE=IN -DOUTPUT=OUT
#       -DPROJECT_VERSION=... [-DTUVO_RELEASE_MONTH=...] -P fill_keyboard.cmake
execute_process(COMMAND ${TOOL} ${MODE} OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${MODE} failed: ${status}")
endif()
string(REGEX REPLACE "\n$" "" ${VARIABLE} "${text}")
# The title of the players' README, underlined, with the project's version.
set(TUVO_TITLE "TUVO Speller ${PROJECT_VERSION}")
string(LENGTH "${TUVO_TITLE}" title_length)
string(REPEAT "=" ${title_length} TUVO_TITLE_RULE)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
