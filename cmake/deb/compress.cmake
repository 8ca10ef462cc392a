# Runs in CPack after the tree is installed into the package's staging folder
# and before it is packed: compresses the manual pages and the changelog as
# Debian packages carry them (gzip -9, no name or time stamp inside).
file(GLOB_RECURSE tuvo_to_compress
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[0-9]"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/tuvo/changelog")
if(NOT tuvo_to_compress)
  message(FATAL_ERROR "compress.cmake: no manual page or changelog under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(file IN LISTS tuvo_to_compress)
  execute_process(COMMAND gzip -9 -n -f "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "compress.cmake: gzip failed on ${file}")
  endif()
endforeach()
