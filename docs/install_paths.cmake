# Runs at install time, after the variables set by CMakeLists.txt's
# install(CODE): the manual pages and Synchronet's installer file are filled
# in with the directories of this install; the pages are gzipped as Debian
# keeps them.
set(NOX_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${NOX_BINDIR}")
set(NOX_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${NOX_DATADIR}")
# One folder per destination, so that installs to several places at once
# (the tests do) never write the same files.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(filled "${NOX_FILLED_DIR}/${destination}")

foreach(page noxman.6 noxman-node.6 noxsetup.6)
  configure_file("${NOX_SOURCE_DIR}/docs/${page}.in" "${filled}/${page}" @ONLY)
  execute_process(COMMAND gzip -9 -n -c "${filled}/${page}" OUTPUT_FILE "${filled}/${page}.gz"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page}: ${failed}")
  endif()
  file(INSTALL "${filled}/${page}.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${NOX_MANDIR}/man6")
endforeach()

configure_file("${NOX_SOURCE_DIR}/docs/install-xtrn.ini.in" "${filled}/install-xtrn.ini" @ONLY)
file(INSTALL "${filled}/install-xtrn.ini" DESTINATION "${NOX_DATA_DIR}")
