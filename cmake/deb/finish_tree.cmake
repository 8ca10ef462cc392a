# Runs in CPack after the tree is installed into the package's staging folder
# and before it is packed, doing what Debian's packaging helpers do: the
# manual pages and the changelog are compressed (gzip -9, no name or time
# stamp inside), and the stripped program loses the sections nobody reads.
file(GLOB_RECURSE tuvo_to_compress
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[0-9]"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/tuvo/changelog")
file(GLOB tuvo_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT tuvo_to_compress OR NOT tuvo_programs)
  message(FATAL_ERROR "finish_tree.cmake: no manual page, changelog or program under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

function(tuvo_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "finish_tree.cmake: failed: ${command}")
  endif()
endfunction()

foreach(file IN LISTS tuvo_to_compress)
  tuvo_run(gzip -9 -n -f "${file}")
endforeach()
foreach(program IN LISTS tuvo_programs)
  tuvo_run(objcopy --remove-section=.comment --remove-section=.note "${program}")
endforeach()
