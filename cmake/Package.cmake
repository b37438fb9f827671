# The Debian package: `cpack -G DEB` in the build folder gives quillrun_<version>_<arch>.deb, installed below /usr.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillrun developers")
set(CPACK_PACKAGE_CONTACT "Quillrun maintainers <maintainers@users.noreply.c-seed-6d04a134.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher that keeps a list of program shortcuts")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillrun is one small window that keeps a list of named shortcuts to programs\n(path, working folder, parameters), sorted by name, and starts them through\nthe desktop. Lists are XML files that the Windows program of the same name\nshares. A second start brings the running window back, so a desktop hotkey\nsummons it; --run NAME starts one entry from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
# Typing Hangul through fcitx5 needs its Qt 6 front end; ibus works through Qt's own plugin.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's documents of every package: the copyright file and the changelog (of a native package: a version
# without a Debian revision).
set(quillrun_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
string(TIMESTAMP quillrun_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/changelog.Debian
     "quillrun (${PROJECT_VERSION}) unstable; urgency=medium\n\n  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${quillrun_changelog_date}\n")
add_custom_command(OUTPUT ${quillrun_changelog}
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog.Debian > ${quillrun_changelog}
  DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian VERBATIM)
add_custom_target(quillrun_changelog ALL DEPENDS ${quillrun_changelog})
install(FILES ${quillrun_changelog} resources/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillrun)

include(CPack)
