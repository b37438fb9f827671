# SPDX-License-Identifier: MIT
# What the Windows build takes from outside the project. Debian has no Windows builds of these libraries.

# Boost's headers are the same for every target: Debian's, seen through a folder that holds nothing else, so that no
# other header of the build machine reaches the cross compiler.
set(QUILLRUN_BOOST_HEADERS /usr/include/boost CACHE PATH "Boost's header folder (the one named boost)")
if(NOT EXISTS ${QUILLRUN_BOOST_HEADERS}/function.hpp)
  message(FATAL_ERROR "No Boost headers in ${QUILLRUN_BOOST_HEADERS}: install libboost-dev or set QUILLRUN_BOOST_HEADERS")
endif()
set(quillrun_boost_root ${CMAKE_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${quillrun_boost_root})
file(CREATE_LINK ${QUILLRUN_BOOST_HEADERS} ${quillrun_boost_root}/boost SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${quillrun_boost_root})

# TinyXML 2.6.2 reads the list files and the log configuration. Debian ships it for Linux only and has no package
# with its sources, so the Windows build takes them from a folder named here, or a TinyXML found for the target.
# Without either, only the parts of the libraries that read no XML are built, with their tests.
set(QUILLRUN_TINYXML_SOURCE_DIR "" CACHE PATH
    "TinyXML 2.6.2's sources (tinyxml.cpp, tinyxmlparser.cpp, tinyxmlerror.cpp, tinystr.cpp and their headers)")
find_path(QUILLRUN_TINYXML_INCLUDE_DIR tinyxml.h)
find_library(QUILLRUN_TINYXML_LIBRARY tinyxml)
if(QUILLRUN_TINYXML_SOURCE_DIR)
  add_library(quillrun_tinyxml STATIC
    ${QUILLRUN_TINYXML_SOURCE_DIR}/tinystr.cpp
    ${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxml.cpp
    ${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxmlerror.cpp
    ${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxmlparser.cpp
  )
  target_include_directories(quillrun_tinyxml SYSTEM PUBLIC ${QUILLRUN_TINYXML_SOURCE_DIR})
  target_compile_definitions(quillrun_tinyxml PUBLIC TIXML_USE_STL)
  target_compile_options(quillrun_tinyxml PRIVATE -w)
elseif(QUILLRUN_TINYXML_INCLUDE_DIR AND QUILLRUN_TINYXML_LIBRARY)
  add_library(quillrun_tinyxml INTERFACE)
  target_include_directories(quillrun_tinyxml SYSTEM INTERFACE ${QUILLRUN_TINYXML_INCLUDE_DIR})
  target_compile_definitions(quillrun_tinyxml INTERFACE TIXML_USE_STL)
  target_link_libraries(quillrun_tinyxml INTERFACE ${QUILLRUN_TINYXML_LIBRARY})
else()
  message(WARNING "No TinyXML for Windows: the list-file reader, the log configuration and everything above them "
                  "(the dialog, the Win32 port) are left out. Set QUILLRUN_TINYXML_SOURCE_DIR to build them.")
endif()
