# The source folder's absolute path differs in every clone, and a compile definition holding it
# makes every file that carries it miss the compiler cache. So it is defined only for the few
# files that name VANTELO_SOURCE_DIR (found by reading them, so that a new one needs no edit here).
function(vantelo_source_dir_definition)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} uses REGEX "VANTELO_SOURCE_DIR" LIMIT_COUNT 1)
    if(uses)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS VANTELO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    endif()
  endforeach()
endfunction()

# Every library reuses one precompiled header of the standard library, nlohmann-json and the
# OpenCV matrix (vantelo_pch in cmake/Dependencies.cmake): these are parsed once per build
# instead of once per file. Only the checked and the development builds use it; the include
# check stays textual, so it still sees what each file includes itself.
function(vantelo_precompiled_headers name)
  if(VANTELO_PRECOMPILED_HEADERS AND TARGET vantelo_pch)
    target_precompile_headers(${name} REUSE_FROM vantelo_pch)
    # A file that cannot use the precompiled header falls back to parsing its headers.
    target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
    target_include_directories(${name} SYSTEM PRIVATE ${OPENCV_INCLUDE_DIR})
  endif()
endfunction()

# One static library per source folder, named after it (platform_foundation, vantelo_measure).
# Sources are globbed so that adding a class file needs no edit here.
#
# DEPS names the libraries this one may use; they must be defined before it (the top
# CMakeLists.txt adds the folders bottom up). Linking enforces the direction only for code that
# calls into another library; a header used for its inline code or its types alone links
# nothing. So every build also checks each file of the folder: an include of
# "platform/<area>/..." or "vantelo/<folder>/..." must name this folder or one that DEPS
# reaches, directly or through the libraries it uses (cmake/CheckIncludes.cmake).
function(vantelo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)

  # The folders this library may include from: its own and those of every library it reaches.
  set(allowed ${name})
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^(platform|vantelo)_")
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "${name} uses ${dep}, which is not defined yet: add the folders bottom up")
      endif()
      get_property(reached GLOBAL PROPERTY VANTELO_REACHES_${dep})
      list(APPEND allowed ${reached})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY VANTELO_REACHES_${name} ${allowed})

  if(NOT sources)
    # A folder that has only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  else()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
    target_compile_definitions(${name} PUBLIC
      $<$<BOOL:${VANTELO_DEVELOPMENT_BUILD}>:VANTELO_DEVELOPMENT_BUILD=1>)
    vantelo_source_dir_definition(${sources})
    vantelo_precompiled_headers(${name})
  endif()

  # Checked once at configure time, so that a wrong include stops the build at once, and again
  # at every build in which a file of the folder changed.
  # Lists travel to the script joined by "|", which no path or target name holds.
  set(files ${sources} ${headers})
  string(REPLACE ";" "|" allowed_text "${allowed}")
  string(REPLACE ";" "|" files_text "${files}")
  set(check_arguments -DLIBRARY=${name} -DALLOWED=${allowed_text} -DFILES=${files_text})
  execute_process(COMMAND ${CMAKE_COMMAND} ${check_arguments} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} includes a header of a library it may not use (see above)")
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} ${check_arguments} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the includes of ${name}"
    VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(${name} ${name}_includes)
endfunction()

# One GoogleTest binary per test folder.
function(vantelo_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  vantelo_source_dir_definition(${sources})
  if(VANTELO_PRECOMPILED_HEADERS)
    # GoogleTest and the common heavy headers are parsed once for all test binaries
    # (tests/support/CMakeLists.txt).
    target_precompile_headers(${name} REUSE_FROM test_support)
  endif()
  # One ctest entry per binary: starting a sanitised test process costs about a second, which
  # one process per test case would pay hundreds of times.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
