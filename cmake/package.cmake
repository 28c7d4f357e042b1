# The Debian packages (cpack -G DEB from a release build; scripts/package does
# it all), one per install component:
#   velmarine-cli  the command-line tool, its manual page and completions; no Qt
#   velmarine      the window, its manual page and the desktop files
# The two share no file, so the window does not depend on the tool; it
# recommends it, for the catalogue its Find dialog reads. Each carries the
# documents (README, the manual, copyright, changelog) in its own doc folder.
# Their dependencies are computed from the binaries.
include(GNUInstallDirs)

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
foreach(component_package cli:velmarine-cli window:velmarine)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/doc/manual.md
                ${CMAKE_CURRENT_SOURCE_DIR}/doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_PACKAGE_NAME velmarine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A placeholder address (see the README's "Contact" line).
set(CPACK_PACKAGE_CONTACT "Brindlecomb <velmarine@brindlecomb.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE velmarine)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMARINE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME velmarine-cli)
# The PDF's captions are set in the Tahoma-compatible face (DejaVu only stands in without it).
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "fonts-wine")
set(CPACK_DEBIAN_CLI_DESCRIPTION "list, search and export the directories of C64 disk images
velmarine-cli reads the directory of a Commodore 64 disk or tape image (D64,
D71, D81, G64, T64), also inside zip, 7z and tar archives, exactly as a C64
lists it, deleted entries and the text hidden in the header block included.
It prints listings and JSON Lines, finds files across a collection, keeps a
catalogue of it, and exports whole folders as PNG pictures, one text listing,
one CSV file and an A4 PDF of sleeve listings.

This package holds the command-line tool alone, without Qt; the window is in
the velmarine package.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME velmarine)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION graphics)
# The window loads the Tahoma-compatible font by its path (DejaVu stands in
# without it); its icon is drawn by the SVG plugin.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core, libqt6svg6")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "velmarine-cli")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "view the directories of C64 disk images and export them
Velmarine shows the directory of a Commodore 64 disk image exactly as a C64
lists it, in the C64 character set, deleted entries and the text hidden in
the header block included, beside a file browser, and exports a whole queue
of disks as PNG pictures, one text listing, one CSV file and an A4 PDF of
sleeve listings.

This package holds the window; the command-line tool, which also makes the
catalogue the window's Find dialog searches, is in velmarine-cli.")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
include(CPack)
