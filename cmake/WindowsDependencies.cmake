# The Windows build's libraries. Debian has no MinGW builds of Qt, libcurl, ICU or libjpeg, and
# the Windows program needs none of them: it uses the system's own interfaces (Win32, WinHttp,
# code page conversion, WIC). What it does take is built here with the same cross compiler:
# PCRE2 from Debian's pcre2 source package, and GoogleTest from Debian's googletest sources for
# the tests. nlohmann-json is header-only.
include(ExternalProject)

# PCRE2's 16-bit library, static, from the source package that tools/install-deps.sh fetches
# with apt-get source into build/sources.
file(GLOB _tovrenic_pcre2_sources LIST_DIRECTORIES true
     ${PROJECT_SOURCE_DIR}/build/sources/pcre2-*/CMakeLists.txt)
if(_tovrenic_pcre2_sources)
  list(GET _tovrenic_pcre2_sources 0 _tovrenic_pcre2_sources)
  get_filename_component(_tovrenic_pcre2_sources "${_tovrenic_pcre2_sources}" DIRECTORY)
endif()
set(TOVRENIC_PCRE2_SOURCE "${_tovrenic_pcre2_sources}" CACHE PATH
    "PCRE2's sources (Debian's pcre2 source package)")
if(NOT EXISTS "${TOVRENIC_PCRE2_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "PCRE2's sources are not in build/sources: run tools/install-deps.sh, "
                      "which fetches them with apt-get source pcre2")
endif()
set(_tovrenic_pcre2_prefix ${PROJECT_BINARY_DIR}/pcre2)
ExternalProject_Add(tovrenic_pcre2_build
  SOURCE_DIR ${TOVRENIC_PCRE2_SOURCE}
  INSTALL_DIR ${_tovrenic_pcre2_prefix}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DBUILD_SHARED_LIBS=OFF
    -DPCRE2_BUILD_PCRE2_8=OFF
    -DPCRE2_BUILD_PCRE2_16=ON
    -DPCRE2_BUILD_PCRE2GREP=OFF
    -DPCRE2_BUILD_TESTS=OFF
    -DPCRE2_SUPPORT_UNICODE=ON
  BUILD_BYPRODUCTS ${_tovrenic_pcre2_prefix}/lib/libpcre2-16.a
  UPDATE_COMMAND ""
  EXCLUDE_FROM_ALL TRUE)
file(MAKE_DIRECTORY ${_tovrenic_pcre2_prefix}/include)
add_library(tovrenic_pcre2 STATIC IMPORTED GLOBAL)
set_target_properties(tovrenic_pcre2 PROPERTIES
  IMPORTED_LOCATION ${_tovrenic_pcre2_prefix}/lib/libpcre2-16.a
  INTERFACE_INCLUDE_DIRECTORIES ${_tovrenic_pcre2_prefix}/include
  INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)
add_dependencies(tovrenic_pcre2 tovrenic_pcre2_build)

# nlohmann-json from Debian's headers, seen alone: the folder holds only a link to them, so that
# the cross compiler meets no other header of the build machine.
set(_tovrenic_json ${PROJECT_BINARY_DIR}/exports/nlohmann-json)
if(NOT IS_SYMLINK ${_tovrenic_json}/nlohmann)
  file(MAKE_DIRECTORY ${_tovrenic_json})
  file(CREATE_LINK /usr/include/nlohmann ${_tovrenic_json}/nlohmann SYMBOLIC)
endif()
add_library(tovrenic_json INTERFACE)
target_include_directories(tovrenic_json SYSTEM INTERFACE ${_tovrenic_json})

if(TOVRENIC_BUILD_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The Windows program's resources (its icon and the chat picture of the preview), compiled into
# another program that builds the window: the command, which draws the preview, a test, a
# benchmark. The window's own build packs the icon first.
function(tovrenic_add_program_resources target)
  set(rc ${PROJECT_BINARY_DIR}/win32/Tovrenic.rc)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${PROJECT_BINARY_DIR}/win32/tovrenic.ico;${PROJECT_SOURCE_DIR}/app/resources/chat.jpg")
  add_dependencies(${target} tovrenic)
endfunction()

# A program's manifest (the scale of each monitor, Windows 7 to 11, the user's own rights) and its
# version information, with its own name and description.
function(tovrenic_add_version_info target description)
  set(TOVRENIC_PROGRAM ${target})
  set(TOVRENIC_DESCRIPTION "${description}")
  set(TOVRENIC_MANIFEST ${PROJECT_BINARY_DIR}/win32/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/win32/Tovrenic.manifest.in ${TOVRENIC_MANIFEST} @ONLY)
  set(rc ${PROJECT_BINARY_DIR}/win32/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/win32/Version.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TOVRENIC_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()
