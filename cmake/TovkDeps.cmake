# Every dependency here is a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

# asio is header-only.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(tovk_asio INTERFACE)
target_include_directories(tovk_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(tovk_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# Debian ships cpp-httplib compiled (libcpp-httplib.so): its header must see the same
# definitions the library was built with (pkg-config gives them) and link against it.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(tovk_httplib INTERFACE)
target_link_libraries(tovk_httplib INTERFACE PkgConfig::HTTPLIB)
# The speech bridge's server.
pkg_check_modules(MHD REQUIRED IMPORTED_TARGET libmicrohttpd)

if(TOVK_BUILD_HOST)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
  pkg_check_modules(LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)
  pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xtst xi xcb)
  pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  pkg_check_modules(IBUS REQUIRED IMPORTED_TARGET ibus-1.0)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endif()

if(TOVK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TOVK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
