# Shared helpers for the project's targets.

set(ULVEX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Woverloaded-virtual -Wno-unused-parameter)
if(ULVEX_WERROR)
  list(APPEND ULVEX_WARNINGS -Werror)
endif()

# ulvex_library(NAME <target> SOURCES ... LIBS ...)
function(ulvex_library)
  cmake_parse_arguments(U "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${U_NAME} STATIC ${U_SOURCES})
  target_include_directories(${U_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${U_NAME} PRIVATE ${ULVEX_WARNINGS})
  target_link_libraries(${U_NAME} PUBLIC ${U_LIBS})
endfunction()

# ulvex_test(NAME <name> SOURCES ... LIBS ... [GUI] [BOTH_BACKENDS])
# One QTest executable per class; GUI tests run on the offscreen platform.
# BOTH_BACKENDS registers the test a second time as <name>_pg, run on the
# PostgreSQL test server (tests/support/TestBackend.h).
function(ulvex_test)
  cmake_parse_arguments(U "GUI;BOTH_BACKENDS" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${U_NAME} ${U_SOURCES})
  target_compile_options(${U_NAME} PRIVATE ${ULVEX_WARNINGS})
  target_include_directories(${U_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${U_NAME} PRIVATE Qt6::Test ulvex_testsupport ${U_LIBS})
  target_compile_definitions(${U_NAME} PRIVATE
      ULVEX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
      ULVEX_BIN_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${U_NAME} COMMAND ${U_NAME})
  set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=America/Sao_Paulo")
  set_tests_properties(${U_NAME} PROPERTIES ENVIRONMENT "${env}")
  if(U_TIMEOUT)
    set_tests_properties(${U_NAME} PROPERTIES TIMEOUT ${U_TIMEOUT})
  endif()
  if(U_BOTH_BACKENDS)
    add_test(NAME ${U_NAME}_pg COMMAND ${U_NAME})
    set_tests_properties(${U_NAME}_pg PROPERTIES ENVIRONMENT "${env};ULVEX_TEST_BACKEND=postgresql"
                         LABELS postgresql)
    # A new database on the server costs more than a new file.
    if(U_TIMEOUT)
      math(EXPR pg_timeout "${U_TIMEOUT} * 3")
      set_tests_properties(${U_NAME}_pg PROPERTIES TIMEOUT ${pg_timeout})
    endif()
  endif()
endfunction()
