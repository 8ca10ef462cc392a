# `make package`: a Debian package of the installed tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tuvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TUVO team")
set(CPACK_PACKAGE_CONTACT "The TUVO team <team@tuvotoy.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talking spelling toy for children")
set(CPACK_PACKAGE_DESCRIPTION
    "TUVO puts a talking spelling toy on the screen. It says a word out loud and
the child spells it on the toy's keys, with the mouse or the keyboard. A right
answer is praised; after a second wrong one the toy spells the word out letter
by letter. After ten words it shows and says the score.

Besides spelling in four levels it plays Say It, Mystery Word, Secret Code
and Letter, and every letter key says its letter.

A menu on a right click opens a family's own word lists, spoken in the toy's
voice, and chooses or adds the player. The toy keeps a record of the words
each player plays, in plain text on this computer only: a report, a progress
chart and a review round of the words missed are made from it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the program itself (dpkg-shlibdeps); the faces its
# windows' text is set in are looked up by name at run time (the display font
# travels inside the program).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
# A Wayland session runs the toy natively with it, an X11 one without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# What a Debian package carries besides the tree: the copyright, with the
# licence's text from LICENSE, and the changelog entry of this version, made
# from the release's notes; finish_tree.cmake compresses the changelog the way
# Debian wants it, along with the manual page.
include(${CMAKE_CURRENT_LIST_DIR}/release_notes.cmake)
tuvo_wrap(tuvo_changelog_notes "${TUVO_RELEASE_SUMMARY}" 78 "  * " "    ")
foreach(change IN LISTS TUVO_RELEASE_CHANGES)
  tuvo_wrap(change "${change}" 78 "    - " "      ")
  string(APPEND tuvo_changelog_notes "\n${change}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${CMAKE_BINARY_DIR}/deb/changelog @ONLY)

# The licence in a copyright file's form: each line one space in, an empty
# line a lone full stop.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tuvo_license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(STRIP "${tuvo_license_text}" tuvo_license_text)
string(REPLACE "\n" "\n " tuvo_license_text "\n${tuvo_license_text}")
string(REPLACE "\n \n" "\n .\n" tuvo_license_text "${tuvo_license_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/copyright.in ${CMAKE_BINARY_DIR}/deb/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/deb/copyright ${CMAKE_BINARY_DIR}/deb/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb/finish_tree.cmake)

include(CPack)
