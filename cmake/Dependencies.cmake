# Every library the project uses, found once for the whole tree. The targets are global, so each
# folder links them by name without looking them up again.
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)
find_package(PkgConfig REQUIRED)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET GLOBAL icu-uc icu-i18n)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET GLOBAL libpcre2-16)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
pkg_check_modules(NLOHMANN_JSON REQUIRED IMPORTED_TARGET GLOBAL nlohmann_json)
# The signatures of a signed robot's post: HMAC-SHA256 (and MD5) from OpenSSL's libcrypto,
# which libcurl already brings.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET GLOBAL libcrypto)
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The tests and the benchmarks: local servers and the test frameworks.
if(TOVRENIC_BUILD_TESTS OR TOVRENIC_BUILD_BENCHMARKS)
  find_package(OpenSSL REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
if(TOVRENIC_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()
if(TOVRENIC_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
