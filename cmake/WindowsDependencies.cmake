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

# TinyXML 2.6.2 reads the list files and the log configuration. Debian builds it for Linux only; the Windows build
# compiles Debian's sources of it (apt-get source tinyxml, which applies Debian's patches), from the folder named
# here. scripts/test-windows.sh fetches them.
set(QUILLRUN_TINYXML_SOURCE_DIR "" CACHE PATH
    "TinyXML 2.6.2's sources (tinyxml.cpp, tinyxmlparser.cpp, tinyxmlerror.cpp, tinystr.cpp and their headers)")
if(NOT EXISTS "${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxml.h")
  message(FATAL_ERROR "No TinyXML sources in '${QUILLRUN_TINYXML_SOURCE_DIR}': set QUILLRUN_TINYXML_SOURCE_DIR to "
                      "the folder of Debian's tinyxml source package")
endif()
add_library(quillrun_tinyxml STATIC
  ${QUILLRUN_TINYXML_SOURCE_DIR}/tinystr.cpp
  ${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxml.cpp
  ${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxmlerror.cpp
  ${QUILLRUN_TINYXML_SOURCE_DIR}/tinyxmlparser.cpp
)
target_include_directories(quillrun_tinyxml SYSTEM PUBLIC ${QUILLRUN_TINYXML_SOURCE_DIR})
target_compile_definitions(quillrun_tinyxml PUBLIC TIXML_USE_STL)
target_compile_options(quillrun_tinyxml PRIVATE -w)
