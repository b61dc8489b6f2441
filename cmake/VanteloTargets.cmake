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
      VANTELO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      $<$<BOOL:${VANTELO_DEVELOPMENT_BUILD}>:VANTELO_DEVELOPMENT_BUILD=1>)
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
  # One ctest entry per binary: starting a sanitised test process costs about a second, which
  # one process per test case would pay hundreds of times.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
