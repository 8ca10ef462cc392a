# End-to-end scenarios on the real program: each starts an X server, a sound
# server and the program of its own (see lib.sh), so they may run side by side.
set(tuvo_e2e_scenarios
  spell_turn      # a right answer, then a wrong one twice and the word spelled out
  sound_plays     # the recording has the letter's sound, then silence again
  sound_cut       # a clip cut off by the next stops at once, without a click
  mystery_and_code  # a Mystery Word game to its end, a Secret Code round trip
  drag            # dragging the bare face moves the window with the pointer (no window manager)
  zoom            # Ctrl+plus/minus/0, clicks at 175 %, zoom and place kept between runs
  small_screen    # 800x600 under openbox: a larger screen's place pulled inside, --progress fits
  keyboard_word   # a word typed with xdotool key, Return, the praise
  held_key        # a held key presses once, the cores busy (plain Xvfb)
  screen_reader   # the accessibility tree over AT-SPI: forty buttons, the display's text, Tab, the menu
  menu            # the menu by mouse and keyboard under openbox, also while the toy speaks; F1, Ctrl+Q
  list_dialog_keys  # Open word list by keyboard under openbox, then a word of the list played from the keyboard
  farewell        # OFF, the farewell's button, exit code 0
  fault_sounds    # no sounds folder; missing and broken clips
  fault_font      # no fonts on the system at all
  fault_no_audio  # no sound server
  sound_late_server  # a sound server that comes up after the program
  fault_no_display  # no X server
  command_line    # --help, --version and mistakes, with no display
  records         # two players' records, a kill mid-round, --report and --review
  remove_player   # Remove player… by keyboard under openbox: the folder goes to the desktop's trash
)
foreach(scenario IN LISTS tuvo_e2e_scenarios)
  add_test(NAME e2e.${scenario} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${scenario}.sh)
  set_tests_properties(e2e.${scenario} PROPERTIES
    LABELS e2e
    TIMEOUT 180
    ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>")
endforeach()

# Close and quit requests in the middle of sequences, and a crash, one test each.
foreach(scenario close-pause close-sayit term-pause term-sayit off-sayit crash-pause)
  add_test(NAME e2e.fault_close.${scenario}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fault_close.sh ${scenario})
  set_tests_properties(e2e.fault_close.${scenario} PROPERTIES
    LABELS e2e
    TIMEOUT 120
    ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>")
endforeach()

# The drags again under a window manager, which moves the window itself.
add_test(NAME e2e.drag.openbox COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/drag.sh openbox)
set_tests_properties(e2e.drag.openbox PROPERTIES
  LABELS e2e
  TIMEOUT 180
  ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>")

# The installed tree, moved away, speaks from its own data folder. It installs
# from the build tree, as the packaging test does: one at a time.
add_test(NAME e2e.install_tree COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_tree.sh)
set_tests_properties(e2e.install_tree PROPERTIES
  LABELS "e2e;install"
  TIMEOUT 180
  RESOURCE_LOCK tuvo_install
  ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>;TUVO_BUILD_DIR=${CMAKE_BINARY_DIR}")

# A family's own word list: from the command line and dropped on the toy.
find_package(X11 REQUIRED)
if(NOT TARGET tuvo-e2e-drop)
  add_executable(tuvo-e2e-drop ${CMAKE_CURRENT_LIST_DIR}/drop.cpp)
  target_link_libraries(tuvo-e2e-drop PRIVATE X11::X11)
endif()
add_test(NAME e2e.own_words COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/own_words.sh)
set_tests_properties(e2e.own_words PROPERTIES
  LABELS e2e
  TIMEOUT 180
  ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>;TUVO_DROP=$<TARGET_FILE:tuvo-e2e-drop>")

# The record under a disk's faults: a full disk (a small tmpfs as root, else
# the write seam below), unreadable and damaged records, a list with warnings.
if(NOT TARGET tuvo-e2e-full-disk)
  add_library(tuvo-e2e-full-disk MODULE ${CMAKE_CURRENT_LIST_DIR}/full_disk.cpp)
  target_link_libraries(tuvo-e2e-full-disk PRIVATE ${CMAKE_DL_LIBS})
endif()
add_test(NAME e2e.record_faults COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/record_faults.sh)
add_test(NAME e2e.record_faults.seam COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/record_faults.sh seam)
set_tests_properties(e2e.record_faults e2e.record_faults.seam PROPERTIES
  LABELS e2e
  TIMEOUT 180
  ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>;TUVO_FULL_DISK=$<TARGET_FILE:tuvo-e2e-full-disk>")

# A child's records pushed to a class's server (the stand-in behind a
# forwarder that cuts the link), with tuvo-class setting the class up.
if(TARGET tuvo-class)
  add_test(NAME e2e.class_push COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/class_push.sh)
  set_tests_properties(e2e.class_push PROPERTIES
    LABELS "e2e;class"
    TIMEOUT 400
    ENVIRONMENT "TUVO_BIN=$<TARGET_FILE:tuvo>;TUVO_PROBE=$<TARGET_FILE:tuvo-e2e-probe>;TUVO_CLASS_TOOL=$<TARGET_FILE:tuvo-class>;TUVO_CLASS_NPM=${PROJECT_SOURCE_DIR}/tests/class/npm")
endif()
