# The Debian package, made by CPack (`cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr; scripts/package_deb.sh does both). Its library
# dependencies come from dpkg-shlibdeps, so they name whatever Qt and C++
# runtime packages the build machine linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalune-watcher)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "glowing desktop orb that watches internet connections")
# CPack puts the summary first and indents the paragraphs as a control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small desktop companion: a glowing orb on a transparent layer over
the whole desktop trails the mouse pointer, patrols the screens when the
pointer rests and speaks short Korean lines in speech bubbles.

Once a second it looks at the machine's established internet connections
and scores every public remote address. A long-lived, bursty or suspicious
connection turns the orb yellow (warn) or orange (alert), with a bubble and
a line in its event log. It only observes; it never blocks a connection.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins Qt loads on a Wayland session, which no library dependency names:
# Qt's wayland platform with its xdg-shell (the program's ordinary windows),
# and layer-shell-qt's shell for the companion's layers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qtwayland5, layer-shell-qt")
# Korean bubbles and their symbols show as empty boxes without these fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-symbola")
set(CPACK_STRIP_FILES ON)
# The login entry lives in /etc, so it is a conffile: dpkg keeps a user's edit
# and removes it on purge.
configure_file(conffiles.in conffiles @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)
include(CPack)
