# Writes xboard's plugin file for the prefix being installed to: the command
# must be the installed program's real path. Run by `cmake --install`, with
# OSTREL_ENG_TEMPLATE, OSTREL_ENG_OUTPUT and OSTREL_ENG_PROGRAM set.
if(NOT IS_ABSOLUTE "${OSTREL_ENG_PROGRAM}")
  string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
  set(OSTREL_ENG_PROGRAM "${prefix}/${OSTREL_ENG_PROGRAM}")
endif()
configure_file("${OSTREL_ENG_TEMPLATE}" "${OSTREL_ENG_OUTPUT}" @ONLY)
