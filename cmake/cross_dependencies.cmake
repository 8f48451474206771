# What a cross build takes from the build machine rather than from the
# target's tree: GoogleTest built from Debian's sources for the target, and
# nlohmann/json, which is headers only. The headers are copied into the build
# tree so the cross compiler never sees the build machine's /usr/include.
set(CORVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
set(CORVANE_NLOHMANN_JSON_INCLUDE_DIR /usr/include/nlohmann CACHE PATH "nlohmann/json headers to copy for the target")

if(CORVANE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # GoogleTest's own warnings are not ours to fix.
  set(corvane_saved_flags "${CMAKE_CXX_FLAGS}")
  set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
  add_subdirectory(${CORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
  set(GTest_FOUND TRUE)
endif()

set(corvane_json_root ${CMAKE_BINARY_DIR}/cross-deps/nlohmann_json)
file(COPY ${CORVANE_NLOHMANN_JSON_INCLUDE_DIR} DESTINATION ${corvane_json_root}/include)
file(WRITE ${corvane_json_root}/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${corvane_json_root}/include\")\n"
  "endif()\n")
file(STRINGS ${CORVANE_NLOHMANN_JSON_INCLUDE_DIR}/detail/abi_macros.hpp corvane_json_version
     REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "[^;]*_(MAJOR|MINOR|PATCH) +([0-9]+)[^;]*" "\\2" corvane_json_version "${corvane_json_version}")
string(REPLACE ";" "." corvane_json_version "${corvane_json_version}")
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${corvane_json_root}/nlohmann_jsonConfigVersion.cmake
  VERSION ${corvane_json_version} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
set(nlohmann_json_DIR ${corvane_json_root} CACHE PATH "" FORCE)

# The window needs a Qt built for Windows: the one scripts/build_qt_windows.sh
# puts in its cache folder, found by itself, or one given in
# CMAKE_PREFIX_PATH. Its moc, rcc and uic are the build machine's own Qt of
# the same version. Without it the window is left out, and says so.
if(CORVANE_BUILD_WINDOW)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build_qt_windows.sh --print-prefix
                  OUTPUT_VARIABLE corvane_windows_qt OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE corvane_no_qt)
  if(corvane_no_qt EQUAL 0 AND EXISTS ${corvane_windows_qt}/lib/cmake/Qt6/Qt6Config.cmake)
    list(APPEND CMAKE_PREFIX_PATH ${corvane_windows_qt})
    list(APPEND CMAKE_FIND_ROOT_PATH ${corvane_windows_qt})
  endif()
  file(GLOB corvane_host_qt /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake)
  if(corvane_host_qt)
    list(GET corvane_host_qt 0 corvane_host_qt)
    cmake_path(GET corvane_host_qt PARENT_PATH corvane_host_qt)
    cmake_path(GET corvane_host_qt PARENT_PATH corvane_host_qt)
    set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, whose tools the Windows build runs")
    set(QT_HOST_PATH_CMAKE_DIR ${corvane_host_qt} CACHE PATH "The build machine's Qt's CMake packages")
  endif()
  find_package(Qt6 QUIET COMPONENTS Widgets Test)
  if(NOT Qt6Widgets_FOUND)
    message(STATUS "No Qt for Windows in ${corvane_windows_qt}: the window is not built (scripts/build_qt_windows.sh makes it, once per machine)")
    set(CORVANE_BUILD_WINDOW OFF)
  endif()
endif()
