# System packages, installed by scripts/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
if(VANTELO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

# OpenCV from the two Debian -dev packages only; they ship no CMake or pkg-config files.
# Its 4.6 headers warn under C++20, so they are included as system headers. Its codec module is
# left out on purpose: it loads about 140 shared libraries at every start; PNG and JPEG are
# read with libpng and libjpeg (platform/ui/ImageCodec).
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(vantelo_opencv INTERFACE)
foreach(module core imgproc)
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  target_link_libraries(vantelo_opencv INTERFACE ${OPENCV_${module}_LIBRARY})
endforeach()
target_include_directories(vantelo_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
add_library(OpenCV::minimal ALIAS vantelo_opencv)

find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# Text is measured with real font files (platform/ui/FontFaces).
find_package(Freetype REQUIRED)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)

# The precompiled header every library reuses (cmake/VanteloTargets.cmake): the standard library,
# nlohmann-json and the OpenCV matrix cost seconds per file to parse in the sanitised build. Its
# flags must equal those of the libraries, hence the same development-build definition.
if(VANTELO_PRECOMPILED_HEADERS)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/vantelo_pch.cpp CONTENT "")
  add_library(vantelo_pch STATIC ${CMAKE_BINARY_DIR}/vantelo_pch.cpp)
  target_link_libraries(vantelo_pch PRIVATE nlohmann_json::nlohmann_json OpenCV::minimal)
  target_compile_definitions(vantelo_pch PRIVATE
    $<$<BOOL:${VANTELO_DEVELOPMENT_BUILD}>:VANTELO_DEVELOPMENT_BUILD=1>)
  target_precompile_headers(vantelo_pch PRIVATE
    <algorithm> <atomic> <chrono> <filesystem> <functional> <map> <memory> <mutex> <optional>
    <set> <string> <string_view> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp> <opencv2/core/mat.hpp>)
endif()
