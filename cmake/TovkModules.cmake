# A library is a folder: every .cpp below it (minus excluded subfolders) is a source,
# so adding a file needs no edit here. CONFIGURE_DEPENDS re-globs on every build.
function(tovk_library name)
  cmake_parse_arguments(ARG "" "DIR;ALIAS" "EXCLUDE;PUBLIC_INCLUDE;LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${ARG_DIR}/${ex}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_PUBLIC_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
  if(ARG_ALIAS)
    add_library(${ARG_ALIAS} ALIAS ${name})
  endif()
endfunction()

# One GoogleTest program per test folder: every *_test.cpp in it.
function(tovk_test_folder folder)
  cmake_parse_arguments(ARG "NO_FAKES" "LABEL" "LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "${folder}_tests")
  add_executable(${exe} ${srcs})
  if(NOT ARG_NO_FAKES)
    list(APPEND ARG_LINK tovk_test_support)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests build records with designated initialisers that name only what the case needs.
  # In the sanitizer builds (Debug) the test code itself is not optimised: the code under
  # test keeps its optimisation, and the test programs, heavy with assertion templates,
  # build in half the time.
  target_compile_options(${exe} PRIVATE -Wno-missing-field-initializers $<$<CONFIG:Debug>:-O0>)
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  # One test per program: each start costs the sanitizers' (or the emulator's) start-up, so
  # the cases run in one process; a failing case is named in the program's output.
  add_test(NAME ${exe} COMMAND ${exe})
  set_tests_properties(${exe} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600)
endfunction()
