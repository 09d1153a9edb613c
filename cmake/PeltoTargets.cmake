# Shared settings for Pelto's own targets: strict warnings as errors (third-party
# headers come in as system includes, so they are not held to them).
function(pelto_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 at -O3 (the Release build, `make package`) reports an overlap inside libstdc++'s
  # own `"text" + std::string&&`, which inserts in place: a false positive that GCC 13 no longer
  # reports. Only that compiler and build type go without -Wrestrict; -O2 builds keep it.
  target_compile_options(${target} PRIVATE
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict>")
endfunction()

# What every test process sees: a pinned locale and time zone, the test marker and the
# resource folder of the source tree, so tests never touch the user's own files.
set(PELTO_TEST_ENVIRONMENT
  "LC_ALL=C.UTF-8;TZ=UTC;PELTO_UNDER_TEST=1;PELTO_RESOURCE_DIR=${PELTO_SOURCE_RESOURCE_DIR}")

# pelto_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per module, registered with CTest under its own name.
function(pelto_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  pelto_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELTO_SOURCE_RESOURCE_DIR="${PELTO_SOURCE_RESOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${PELTO_TEST_ENVIRONMENT}")
endfunction()

# pelto_add_qt_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program for Qt units: its main creates a QApplication on the offscreen platform
# and points every XDG folder at a fresh temporary directory first.
function(pelto_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  pelto_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    PELTO_SOURCE_RESOURCE_DIR="${PELTO_SOURCE_RESOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${PELTO_TEST_ENVIRONMENT};QT_QPA_PLATFORM=offscreen")
endfunction()
