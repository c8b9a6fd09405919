# Install rules and packages. On Linux the layout of Debian's chess engines:
# the program in games/, a section-6 man page, the docs, and the file by which
# xboard finds a newly installed UCI engine; `cpack -G DEB` makes the .deb.
# On Windows a flat folder (program, README, licence); `cpack` makes the ZIP.

# Debian names the doc folder after the package, not the project.
set(CMAKE_INSTALL_DOCDIR share/doc/ostrel CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)
set(OSTREL_INSTALL_GAMESDIR games CACHE PATH "Where the program goes, below the prefix (games, as Debian does)")

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Ostrel developers")
set(CPACK_PACKAGE_CONTACT "The Ostrel developers <ostrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

if(WIN32)
  # The ZIP: the program, the README and the licence side by side.
  install(TARGETS ${OSTREL_PROGRAM} RUNTIME DESTINATION . COMPONENT engine)
  install(FILES README.md LICENSE DESTINATION . COMPONENT engine)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "")
  include(CPack)
  return()
endif()

install(TARGETS ${OSTREL_PROGRAM} RUNTIME DESTINATION ${OSTREL_INSTALL_GAMESDIR} COMPONENT engine)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT engine)
# Debian has the licence text already; its package carries the copyright file.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

# Man pages and Debian's changelog go compressed (gzip -n: the same bytes on
# every build), where gzip is at hand.
find_program(OSTREL_GZIP gzip)
function(ostrel_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND ${OSTREL_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# Both name the version: they are written from templates.
set(ostrel_man ${PROJECT_BINARY_DIR}/packaging/ostrel.6)
configure_file(doc/ostrel.6.in ${ostrel_man} @ONLY)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
if(OSTREL_GZIP)
  ostrel_gzip(${ostrel_man} ${PROJECT_BINARY_DIR}/packaging/ostrel.6.gz)
  ostrel_gzip(${PROJECT_BINARY_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_target(ostrel_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/ostrel.6.gz
    ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  set(ostrel_man ${PROJECT_BINARY_DIR}/packaging/ostrel.6.gz)
  set(ostrel_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
else()
  set(ostrel_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
endif()
install(FILES ${ostrel_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT engine)

# xboard's plugin file names the program by its full path, so it is written
# when the install prefix is known: at install time (cmake --install --prefix,
# and the .deb's /usr, both count).
install(CODE "set(OSTREL_ENG_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/ostrel.eng.in\")
  set(OSTREL_ENG_OUTPUT \"${PROJECT_BINARY_DIR}/packaging/ostrel.eng\")
  set(OSTREL_ENG_PROGRAM \"${OSTREL_INSTALL_GAMESDIR}/${OSTREL_PROGRAM}\")" COMPONENT engine)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/write-eng.cmake COMPONENT engine)
install(FILES ${PROJECT_BINARY_DIR}/packaging/ostrel.eng
  DESTINATION ${CMAKE_INSTALL_DATADIR}/games/plugins/uci COMPONENT engine)

# Only in the .deb: Debian's copyright file and changelog.
install(FILES packaging/copyright ${ostrel_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)

# A package must run on every machine of its architecture, so it never comes
# from a build for newer processors only.
if(OSTREL_ARCH MATCHES "^(x86-64-v[234]|native)$")
  message(STATUS "OSTREL_ARCH=${OSTREL_ARCH}: this build makes no Debian package (the package stays portable)")
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME ostrel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build is packaged for its target (the toolchain file names the
# Debian architecture), not for the machine that built it.
if(CMAKE_CROSSCOMPILING AND OSTREL_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${OSTREL_DEBIAN_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | scid, polyglot")
# (The summary above is its first line.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ostrel is a chess engine: a console program without a board of its own that
plays for a graphical chess front end over the Universal Chess Interface. It
searches with iterative deepening, principal-variation alpha-beta with a
transposition table, null-move pruning, futility pruning and late-move
reductions, and scores positions with a tapered evaluation of material,
piece placement, pawn structure, mobility and king safety.
.
It registers itself with xboard; other UCI front ends (Scid, cutechess)
take /usr/games/ostrel as a new engine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(OSTREL_DEB_ENG ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/games/plugins/uci/ostrel.eng)
configure_file(packaging/postinst.in ${PROJECT_BINARY_DIR}/packaging/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The .deb takes the program and the copyright file, not the licence text
# (Debian keeps it in /usr/share/common-licenses).
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"DEB\")\n"
  "  set(CPACK_INSTALL_CMAKE_PROJECTS \"${PROJECT_BINARY_DIR};Ostrel;engine;/;"
  "${PROJECT_BINARY_DIR};Ostrel;debian;/\")\n"
  "endif()\n")
include(CPack)
