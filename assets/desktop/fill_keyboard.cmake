# Makes a text from its template with the keyboard map put in: runs
# tuvo-keys in MODE and puts what it prints for @VARIABLE@ (no last newline).
# cmake -DTOOL=tuvo-keys -DMODE=text|man -DVARIABLE=NAME -DTEMPLATE=IN -DOUTPUT=OUT
#       [-DPROJECT_VERSION=...] -P fill_keyboard.cmake
execute_process(COMMAND ${TOOL} ${MODE} OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${MODE} failed: ${status}")
endif()
string(REGEX REPLACE "\n$" "" ${VARIABLE} "${text}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
