# Installing the program the usual way, and its Debian package:
# cpack -G DEB in the build folder writes shelvo_<version>_amd64.deb.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/app/shelvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/mainwindow/icon48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME shelvo.png)
install(FILES ${PROJECT_SOURCE_DIR}/app/icon256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME shelvo.png)
install(FILES ${PROJECT_SOURCE_DIR}/examples/holdings_sample.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/shelvo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/app/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/shelvo)

# Man pages, compressed as Debian keeps them.
configure_file(${PROJECT_SOURCE_DIR}/app/Shelvo.1.in ${CMAKE_BINARY_DIR}/man-pages/Shelvo.1 @ONLY)
set(MAN_PAGES ${CMAKE_BINARY_DIR}/man-pages/Shelvo.1)
if(SHELVO_MARC)
  configure_file(${PROJECT_SOURCE_DIR}/tools/shelvo-marc/shelvo-marc.1.in ${CMAKE_BINARY_DIR}/man-pages/shelvo-marc.1 @ONLY)
  list(APPEND MAN_PAGES ${CMAKE_BINARY_DIR}/man-pages/shelvo-marc.1)
endif()
set(COMPRESSED_MAN_PAGES)
foreach(page ${MAN_PAGES})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND gzip -9nc ${page} > ${CMAKE_BINARY_DIR}/man/${name}.gz
                     DEPENDS ${page})
  list(APPEND COMPRESSED_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${name}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${COMPRESSED_MAN_PAGES})
install(FILES ${COMPRESSED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME shelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Shelvo")
set(CPACK_PACKAGE_CONTACT "Shelvo developers <shelvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Book buying assistant for a library's buyer")
set(CPACK_PACKAGE_DESCRIPTION
    "Looks each book up by ISBN or title part in the library's exported holdings while buying, records the chosen books with price and copies, and writes the purchase list as CSV or HTML. Texts are Simplified Chinese. shelvo-marc converts MARC records to holdings and purchases to MARC order records.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY shelvo)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries from what the programs link; the window also needs Qt's
# platform plugins, Qt's Chinese texts and a font with Chinese characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-arphic-uming | fonts-wqy-microhei")
include(CPack)
