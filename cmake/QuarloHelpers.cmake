# Build helpers shared by every folder: one place for warnings, sanitizers,
# library and test registration.

set(QUARLO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(QUARLO_WERROR)
  list(APPEND QUARLO_WARNINGS -Werror)
endif()

if(QUARLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# quarlo_folder_include(TARGET SCOPE)
# Gives target an include root that holds only its own folder: the link
# ${PROJECT_BINARY_DIR}/include/<folder>/<folder> to the source folder, so
# "<folder>/X.h" resolves and no sibling folder does. The roots of the layers
# below come through the target's links, so an include across the layering
# fails to compile.
function(quarlo_folder_include target scope)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# quarlo_library(NAME SOURCES a.cpp ... DEPS lib ...)
# One library per source folder (headers only when SOURCES is empty); DEPS
# are the layers below it, the only other folders it sees.
function(quarlo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QUARLO_WARNINGS})
    quarlo_folder_include(${name} PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    quarlo_folder_include(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quarlo_program(NAME SOURCES main.cpp DEPS lib ...)
function(quarlo_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUARLO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# quarlo_test(NAME SOURCES a_test.cpp ... DEPS lib ... [SLOW Suite.Test ...])
# Registers a GoogleTest binary with CTest; the tests run in the build folder
# and find fixtures through QUARLO_TEST_DATA and programs through QUARLO_BIN_DIR.
# The SLOW tests (gtest patterns, seconds each) get the label "slow", so that
# `ctest -LE slow` skips them.
function(quarlo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SLOW" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUARLO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUARLO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QUARLO_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
  if(ARG_SLOW)
    list(JOIN ARG_SLOW ":" slow)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${slow}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}" PROPERTIES LABELS slow)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
