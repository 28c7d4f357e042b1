# The Debian package (cpack -G DEB from a release build; scripts/package does
# it all): both programs, the desktop files, the manual pages, the completions
# and the documents, with its dependencies computed from the binaries.
include(GNUInstallDirs)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmarine)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/doc/copyright DESTINATION ${doc_dir})
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmarine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Brindlecomb <velmarine@brindlecomb.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "view and export the directories of Commodore 64 disk images")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmarine shows the directory of a Commodore 64 disk image exactly as a C64
lists it, in the C64 character set, deleted entries and the text hidden in
the header block included, and exports a whole queue of disks as PNG
pictures, one text listing, one CSV file and an A4 PDF of sleeve listings.

The package holds the window (velmarine) and the command-line tool
(velmarine-cli), which also reads disks inside zip, 7z and tar archives.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMARINE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads the Tahoma-compatible font by its path; the pictures'
# captions fall back to DejaVu; the window's icon is drawn by the SVG plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core, libqt6svg6")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
include(CPack)
