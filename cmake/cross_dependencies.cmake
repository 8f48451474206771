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
