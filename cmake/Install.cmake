# What `cmake --install` (make install) puts where, and the Debian package (make package).
#
# bin/leafsaver, bin/saverstarter; lib/leafsaver/ the provider modules and libCornerHook.so,
# found by the programs relative to their own place (the starter through its run path); the
# PAM service in /etc/pam.d and the autostart entry in /etc/xdg/autostart whatever the prefix,
# as PAM and the desktops read only there; manual pages, the desktop entry, the icons and the
# XScreenSaver module description below share/.
include(GNUInstallDirs)

set(LEAF_AUTOSTART_DIR /etc/xdg/autostart CACHE PATH "Where the starter's autostart entry is installed")
set(LEAF_PRIVATE_LIBDIR lib/leafsaver)

install(TARGETS leafsaver saverstarter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set_target_properties(saverstarter PROPERTIES INSTALL_RPATH "$ORIGIN/../${LEAF_PRIVATE_LIBDIR}")
install(TARGETS CornerHook LIBRARY DESTINATION ${LEAF_PRIVATE_LIBDIR})

# Manual pages, with the version filled in and compressed as Debian wants them.
foreach(page leafsaver saverstarter)
  set(VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/man/${page}.1 > ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND LEAF_MAN_PAGES ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(leaf_man_pages ALL DEPENDS ${LEAF_MAN_PAGES})
install(FILES ${LEAF_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The module's description for xscreensaver-settings.
install(FILES ${PROJECT_SOURCE_DIR}/leafsaver/leafsaver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/saverstarter.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/saverstarter-autostart.desktop DESTINATION ${LEAF_AUTOSTART_DIR}
  RENAME saverstarter.desktop)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/saverstarter-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME saverstarter.png)
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(leaf_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What the package ships: `make package` builds this target alone, and installing builds
# nothing else first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(leaf_shipped)
add_dependencies(leaf_shipped leafsaver saverstarter CornerHook leaf_password_cpl leaf_mpr_dll leaf_man_pages
  leaf_changelog)

# The Debian package: dependencies from the binaries (dpkg-shlibdeps), the files under /etc
# marked as configuration files, no maintainer scripts (nothing needs doing on install; the
# ldconfig calls CPack adds for the private libraries are taken out again).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leafsaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarnwick Autumn developers <autumn@tarnwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "autumn-leaves screensaver with a hot-corner starter")
set(CPACK_PACKAGE_DESCRIPTION "leafsaver photographs the desktop, lets autumn leaves fly in and settle on it
until the screen is covered, then blows away the leaves inside a logo-shaped
hole to uncover a logo. It asks for the login password when one is set.

saverstarter sits in the system tray and starts the screensaver when the
mouse rests in a chosen screen corner or on Ctrl+Alt and a letter, and keeps
it away from a never corner.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "/etc/pam.d/leafsaver\n${LEAF_AUTOSTART_DIR}/saverstarter.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DropLdconfigScripts.cmake)
include(CPack)
