# One static library per source folder, named after it (platform_foundation, vantelo_engine).
# Sources are globbed so that adding a class file needs no edit here.
function(vantelo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder that has only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  target_compile_definitions(${name} PUBLIC
    VANTELO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    $<$<BOOL:${VANTELO_DEVELOPMENT_BUILD}>:VANTELO_DEVELOPMENT_BUILD=1>)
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
