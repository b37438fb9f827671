# The Windows packages, made by cpack from the same build (scripts/test-windows.sh runs it in build-win/): the
# installer Quillrun-<version>-win64-setup.exe (NSIS, with our own script platform/win32/installer/NSIS.template.in)
# and the portable Quillrun-<version>-win64.zip, whose program keeps its files in the folder it is started in.
install(TARGETS Quillrun RUNTIME DESTINATION .)
install(FILES resources/copyright DESTINATION . RENAME copyright.txt)

# What the installer writes and asks of a running copy is the program's own: its values are read from the header
# that the program compiles, so the two never disagree.
set(quillrun_installation_header ${PROJECT_SOURCE_DIR}/app/Installation.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quillrun_installation_header})
file(READ ${quillrun_installation_header} quillrun_installation)
foreach(constant SignInKey:SIGN_IN_KEY SignInValueName:SIGN_IN_VALUE_NAME SignInArguments:SIGN_IN_ARGUMENTS
                 ShortcutArguments:SHORTCUT_ARGUMENTS ExitCommand:EXIT_COMMAND)
  string(REPLACE ":" ";" names ${constant})
  list(GET names 0 cxx_name)
  list(GET names 1 nsis_name)
  if(NOT quillrun_installation MATCHES "k${cxx_name} = \"?([^\";]*)\"?;")
    message(FATAL_ERROR "${quillrun_installation_header} does not define k${cxx_name} as a literal")
  endif()
  # As the C++ literal writes it, backslashes escaped: cpack reads them back from CPackConfig.cmake as single ones.
  set(CPACK_QUILLRUN_${nsis_name} "${CMAKE_MATCH_1}")
endforeach()
set(CPACK_QUILLRUN_ICON ${PROJECT_SOURCE_DIR}/platform/win32/icons/128.ico)
set(CPACK_QUILLRUN_TEXTS ${PROJECT_SOURCE_DIR}/platform/win32/installer/Texts.nsh)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME Quillrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillrun developers")
set(CPACK_PACKAGE_FILE_NAME Quillrun-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
# The installer's name gets its -setup there.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/platform/win32/installer/CPackOptions.cmake)
# cpack finds NSIS.template.in on the module path.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/platform/win32/installer)
include(CPack)
