# The portable Windows zip: cpack in the build folder writes
# Shelvo-<version>-win64.zip, whose one folder holds the programs with every
# library they load, Qt's plugins and Chinese texts, the sample holdings
# file, the README and the licences.

# The licences, as Debian states them.
set(SHELVO_LICENCES
    "/usr/share/doc/libqt6core6/copyright=Qt.txt"
    "/usr/share/doc/qt6-translations-l10n/copyright=Qt-translations.txt"
    "/usr/share/doc/gcc-mingw-w64-base/copyright=gcc-runtime.txt"
    "/usr/share/doc/mingw-w64-common/copyright=mingw-w64.txt"
    "/usr/share/common-licenses/LGPL-3=LGPL-3.txt"
    "/usr/share/common-licenses/GPL-3=GPL-3.txt"
    "/usr/share/common-licenses/GPL-2=GPL-2.txt")
if(SHELVO_MARC)
  list(APPEND SHELVO_LICENCES "${SHELVO_YAZ_PREFIX}/share/licences/YAZ.txt=YAZ.txt"
       "${SHELVO_YAZ_PREFIX}/share/licences/libxml2.txt=libxml2.txt")
endif()
# libpq and OpenSSL, built into Shelvo.exe for team buying.
list(APPEND SHELVO_LICENCES "${SHELVO_LIBPQ_PREFIX}/share/licences/PostgreSQL.txt=PostgreSQL.txt"
     "${SHELVO_LIBPQ_PREFIX}/share/licences/OpenSSL.txt=OpenSSL.txt")
foreach(entry ${SHELVO_LICENCES})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  install(FILES "${from}" DESTINATION licences RENAME "${to}")
endforeach()

# The libraries Shelvo.exe loads: Qt's and the compiler's runtime.
set(SHELVO_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND SHELVO_RUNTIME_DLLS "${path}")
endforeach()
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> ${SHELVO_RUNTIME_DLLS}
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES "${SHELVO_QT_TRANSLATIONS}" DESTINATION translations)
install(FILES ${PROJECT_SOURCE_DIR}/examples/holdings_sample.txt ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

# The libraries are installed as built; strip them as cpack strips the
# programs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE dlls \"\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(dll \${dlls})
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${dll}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Shelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Shelvo-${PROJECT_VERSION}-win64")
set(CPACK_STRIP_FILES ON)
include(CPack)
