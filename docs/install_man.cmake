# Runs at install time, after the variables set by CMakeLists.txt's
# install(CODE): fills in the directories of this install and gzips the pages
# as Debian keeps them.
set(NOX_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${NOX_BINDIR}")
set(NOX_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${NOX_DATADIR}")
# One folder per destination, so that installs to several places at once
# (the tests do) never write the same files.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(NOX_MAN_BUILD_DIR "${NOX_MAN_BUILD_DIR}/${destination}")
foreach(page noxman.6 noxman-node.6 noxsetup.6)
  configure_file("${NOX_SOURCE_DIR}/docs/${page}.in" "${NOX_MAN_BUILD_DIR}/${page}" @ONLY)
  execute_process(COMMAND gzip -9 -n -c "${NOX_MAN_BUILD_DIR}/${page}"
                  OUTPUT_FILE "${NOX_MAN_BUILD_DIR}/${page}.gz" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page}: ${failed}")
  endif()
  file(INSTALL "${NOX_MAN_BUILD_DIR}/${page}.gz"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/${NOX_MANDIR}/man6")
endforeach()
