# The dependencies of the libraries (TOVK_PORTABLE_ONLY), for the Windows cross-build:
# header-only libraries from Debian's packages, copied by scripts/windows-test into
# TOVK_MINGW_DEPS/include, and the compiled ones (PCRE2, libidn2, libcurl, libpng, with
# Debian's zlib for MinGW under it, libmicrohttpd) and cpp-httplib's whole header that it
# built or took there from Debian's source packages. GoogleTest is built from Debian's /usr/src sources.
if(NOT TOVK_MINGW_DEPS)
  message(FATAL_ERROR "TOVK_PORTABLE_ONLY needs TOVK_MINGW_DEPS (set by cmake/mingw-w64.cmake)")
endif()
find_package(Threads REQUIRED)
set(deps_include ${TOVK_MINGW_DEPS}/include)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${deps_include})

# fmt and spdlog header-only.
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${deps_include})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${deps_include})
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)

add_library(tovk_asio INTERFACE)
target_include_directories(tovk_asio SYSTEM INTERFACE ${deps_include})
target_compile_definitions(tovk_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED _WIN32_WINNT=0x0A00)
target_link_libraries(tovk_asio INTERFACE ws2_32 mswsock)

add_library(PkgConfig::PCRE2 STATIC IMPORTED)
set_target_properties(PkgConfig::PCRE2 PROPERTIES
  IMPORTED_LOCATION ${TOVK_MINGW_DEPS}/lib/libpcre2-8.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps_include}
  INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)

add_library(PkgConfig::IDN2 STATIC IMPORTED)
set_target_properties(PkgConfig::IDN2 PROPERTIES
  IMPORTED_LOCATION ${TOVK_MINGW_DEPS}/lib/libidn2.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps_include}
  INTERFACE_COMPILE_DEFINITIONS IDN2_STATIC)

add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES
  IMPORTED_LOCATION ${TOVK_MINGW_DEPS}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps_include}
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;secur32;bcrypt;advapi32")

find_package(ZLIB REQUIRED)
add_library(PkgConfig::PNG STATIC IMPORTED)
set_target_properties(PkgConfig::PNG PROPERTIES
  IMPORTED_LOCATION ${TOVK_MINGW_DEPS}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps_include}
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

add_library(PkgConfig::MHD STATIC IMPORTED)
set_target_properties(PkgConfig::MHD PROPERTIES
  IMPORTED_LOCATION ${TOVK_MINGW_DEPS}/lib/libmicrohttpd.a
  INTERFACE_INCLUDE_DIRECTORIES ${deps_include}
  INTERFACE_LINK_LIBRARIES ws2_32)

# The whole header (Debian's own is split from a compiled library built for Linux).
add_library(tovk_httplib INTERFACE)
target_include_directories(tovk_httplib SYSTEM INTERFACE ${deps_include})
target_link_libraries(tovk_httplib INTERFACE ws2_32)

if(TOVK_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # It names its targets GTest::gtest, GTest::gmock, GTest::gtest_main itself.
  foreach(t gtest gmock gtest_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
endif()

# The build-time tools run on the build machine: scripts/windows-test builds them natively
# first and names their folder here.
foreach(tool tovk_embed_tool tovk_wordset_tool tovk_table_tool)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${TOVK_HOST_TOOLS}/${tool})
endforeach()
