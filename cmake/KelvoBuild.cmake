# Shared build helpers: warnings, sanitizers, and the test, fuzz and benchmark target functions.

add_compile_options(-Wall -Wextra)
add_compile_definitions(_GNU_SOURCE)

# Debug information: full (-g) by default; `KL_DEBUG_INFO=lines` keeps line tables only (-g1),
# which is all a sanitizer report or a failing test's stack needs. The test script's trees ask for
# lines: full information was a fifth of every sanitized compile and most of every link.
set(KL_DEBUG_INFO "full" CACHE STRING "Debug information in Debug builds: full (-g) or lines (-g1)")
set_property(CACHE KL_DEBUG_INFO PROPERTY STRINGS full lines)
if(KL_DEBUG_INFO STREQUAL "lines")
  set(CMAKE_C_FLAGS_DEBUG "-g1")
  set(CMAKE_CXX_FLAGS_DEBUG "-g1")
elseif(NOT KL_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "KL_DEBUG_INFO must be full or lines, not '${KL_DEBUG_INFO}'")
endif()

# mold where it is installed: the tree links some four hundred sanitized test programs, and mold
# links each in a fraction of the time of the default linker.
include(CheckLinkerFlag)
find_program(KL_MOLD_PROGRAM mold)
if(KL_MOLD_PROGRAM)
  check_linker_flag(CXX "-fuse-ld=mold" KL_LINKER_IS_MOLD)
  if(KL_LINKER_IS_MOLD)
    # Each segment starts on its own page: mold 1.10 can start the read-only-after-relocation
    # range at a thread-local section that lies in no loaded segment, and the loader's mprotect
    # of that range then fails ("cannot apply additional memory protection after relocation")
    # and the program does not start.
    add_link_options(-fuse-ld=mold -Wl,-z,separate-loadable-segments)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=mold)
  endif()
endif()

# Debug information is written compressed (objects, archives and programs): every test program
# links the static libraries it uses with their debug information, and uncompressed a sanitized
# tree took over 20 GB. Debuggers and the sanitizers' symbolizers read the compressed sections.
add_compile_options(-gz)
add_link_options(-gz)
# Relative relocations packed (DT_RELR) where the linker can: a sanitized program holds millions
# of pointers to its own checks' data, and one 24-byte relocation each made a fifth of its size.
# Not with mold 1.10: it writes the packed table without the glibc version dependency that tells
# the loader to read it, and glibc refuses to start such a program. Sanitized programs are then
# linked at a fixed address instead (-no-pie): they have no relative relocations at all, where a
# position-independent one carried some 65 MB of them.
# Such programs also start each load segment on a page of its own (-z separate-loadable-segments):
# otherwise mold 1.10 can start the read-only-after-relocation range at a thread-local block that
# has no bytes in the file, on a page no load segment maps, and the loader then refuses the program
# ("cannot apply additional memory protection after relocation"); which program it hits depends
# only on how its sections fall. (Dropping that range instead, -z norelro, made mold 1.10 spin
# forever on some links.)
if(KL_LINKER_IS_MOLD)
  if(KL_SANITIZE)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie;-Wl,-z,separate-loadable-segments>")
  endif()
else()
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KL_LINKER_PACKS_RELATIVE_RELOCS)
  if(KL_LINKER_PACKS_RELATIVE_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(KL_SANITIZE)
  set(_kl_san "-fsanitize=${KL_SANITIZE}")
  if(KL_SANITIZE MATCHES "undefined")
    string(APPEND _kl_san " -fno-sanitize-recover=undefined")
  endif()
  separate_arguments(_kl_san_list UNIX_COMMAND "${_kl_san} -fno-omit-frame-pointer")
  add_compile_options(${_kl_san_list})
  add_link_options(${_kl_san_list})
endif()

# Fuzzing: every object gets libFuzzer's coverage instrumentation (without linking libFuzzer
# itself), so the fuzzers see the edges of the library code they drive, not only their own file.
# The whole tree must then be built with clang; gcc-built sanitizer objects do not link with it.
if(KL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KL_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# add_subdirectory() for every folder below DIR that holds a CMakeLists.txt; a folder that has
# one owns everything below it, so the search does not go deeper there.
function(kl_add_child_dirs dir)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT _children)
  foreach(child ${_children})
    set(_path ${CMAKE_SOURCE_DIR}/${dir}/${child})
    if(IS_DIRECTORY ${_path})
      if(EXISTS ${_path}/CMakeLists.txt)
        add_subdirectory(${_path} ${CMAKE_BINARY_DIR}/${dir}/${child})
      else()
        kl_add_child_dirs(${dir}/${child})
      endif()
    endif()
  endforeach()
endfunction()

# Drops sources that do not exist yet (a folder is often mid-edit in a shared tree) with a warning,
# so one unfinished test folder cannot stop everyone's configure step. Sets OUT to the rest.
function(kl_existing_sources out)
  set(_kept "")
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(_p ${src})
    else()
      set(_p ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${_p} OR src MATCHES "^\\$<")
      list(APPEND _kept ${src})
    else()
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: source ${src} does not exist; left out")
    endif()
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# The labels whose code starts or shares threads (scripts/tsan-labels.txt, one a line, # for
# comments). The target kl_threaded_tests builds every test binary of those labels (and, through
# their own dependencies, the programs they start), so the ThreadSanitizer run builds only them.
# Sets OUT to the entries of the list file scripts/NAME (one a line; blank lines and lines that
# start with # left out), and makes the configure step run again when the file changes.
function(kl_read_list_file name out)
  set(_path ${CMAKE_SOURCE_DIR}/scripts/${name})
  file(STRINGS ${_path} _lines)
  set(_entries "")
  foreach(_line ${_lines})
    string(STRIP "${_line}" _line)
    if(_line AND NOT _line MATCHES "^#")
      list(APPEND _entries ${_line})
    endif()
  endforeach()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_path})
  set(${out} ${_entries} PARENT_SCOPE)
endfunction()

kl_read_list_file(tsan-labels.txt KL_THREADED_LABELS)
if(NOT TARGET kl_threaded_tests)
  add_custom_target(kl_threaded_tests)
endif()

# The test programs of those labels whose processes start no thread (scripts/tsan-unthreaded.txt,
# one target a line): kl_threaded_tests leaves them out, their tests carry the label
# `single-thread` (which the ThreadSanitizer stage leaves out), and each links the single-thread
# guard (tests/common/singlethreadguard.cpp), under which starting a thread ends the program with a
# line that says to take it off the list. Every listed name must be a test program of this tree.
kl_read_list_file(tsan-unthreaded.txt KL_UNTHREADED_TESTS)

# The tests that start no thread inside programs that do (scripts/tsan-unthreaded-tests.txt, one
# "program test" a line, * in the test's name standing for any run of characters): they carry the
# label `single-thread` too, and ctest runs each with KL_SINGLE_THREAD_TEST set to its name, under
# which the guard, linked into each program named there, is on. KL_UNTHREADED_TESTS_RE_<program>
# holds the regular expression of that program's tests, matched against the test's name without
# the parameter note ctest adds after a space ("  # GetParam() = ...").
kl_read_list_file(tsan-unthreaded-tests.txt _kl_unthreaded_test_lines)
set(KL_UNTHREADED_TEST_PROGRAMS "")
foreach(_line IN LISTS _kl_unthreaded_test_lines)
  if(NOT _line MATCHES "^([A-Za-z0-9_]+)[ \t]+([A-Za-z0-9_./*]+)$")
    message(FATAL_ERROR "scripts/tsan-unthreaded-tests.txt: not a \"program test\" line: ${_line}")
  endif()
  set(_program ${CMAKE_MATCH_1})
  string(REPLACE "." "[.]" _re "${CMAKE_MATCH_2}")
  string(REPLACE "*" ".*" _re "${_re}")
  if(NOT _program IN_LIST KL_UNTHREADED_TEST_PROGRAMS)
    list(APPEND KL_UNTHREADED_TEST_PROGRAMS ${_program})
    set(KL_UNTHREADED_TESTS_RE_${_program} "^(${_re}")
  else()
    string(APPEND KL_UNTHREADED_TESTS_RE_${_program} "|${_re}")
  endif()
endforeach()
foreach(_program IN LISTS KL_UNTHREADED_TEST_PROGRAMS)
  string(APPEND KL_UNTHREADED_TESTS_RE_${_program} ")$")
endforeach()

# Links the single-thread guard into TARGET where one of the lists names it. Sets WHOLE to TRUE
# when scripts/tsan-unthreaded.txt lists TARGET (FALSE otherwise), and TESTS_RE to the regular
# expression of its tests that scripts/tsan-unthreaded-tests.txt lists (empty when none are).
function(kl_guard_when_unthreaded target whole tests_re)
  set(${whole} FALSE PARENT_SCOPE)
  set(${tests_re} "" PARENT_SCOPE)
  set(_whole FALSE)
  if(target IN_LIST KL_UNTHREADED_TESTS)
    set(_whole TRUE)
  elseif(NOT target IN_LIST KL_UNTHREADED_TEST_PROGRAMS)
    return()
  endif()
  if(NOT TARGET kl_single_thread_guard)
    add_library(kl_single_thread_guard OBJECT ${CMAKE_SOURCE_DIR}/tests/common/singlethreadguard.cpp)
    add_library(kl_single_thread_program OBJECT ${CMAKE_SOURCE_DIR}/tests/common/singlethreadprogram.cpp)
  endif()
  target_link_libraries(${target} PRIVATE kl_single_thread_guard)
  set_property(GLOBAL APPEND PROPERTY KL_UNTHREADED_TESTS_DEFINED ${target})
  if(_whole)
    target_link_libraries(${target} PRIVATE kl_single_thread_program)
    set(${whole} TRUE PARENT_SCOPE)
  else()
    set(${tests_re} "${KL_UNTHREADED_TESTS_RE_${target}}" PARENT_SCOPE)
  endif()
endfunction()

# Fails the configure step when scripts/tsan-unthreaded.txt or scripts/tsan-unthreaded-tests.txt
# names a program no kl_add_gtest or kl_add_fuzzer defined (a typo, or a program renamed or
# removed), or a program both list; run at the end of the top folder's configure.
function(kl_check_unthreaded_list)
  get_property(_defined GLOBAL PROPERTY KL_UNTHREADED_TESTS_DEFINED)
  set(_unknown ${KL_UNTHREADED_TESTS} ${KL_UNTHREADED_TEST_PROGRAMS})
  if(_defined)
    list(REMOVE_ITEM _unknown ${_defined})
  endif()
  if(_unknown)
    list(JOIN _unknown ", " _names)
    message(FATAL_ERROR "scripts/tsan-unthreaded.txt or scripts/tsan-unthreaded-tests.txt names programs that are no test program of this tree: ${_names}")
  endif()
  foreach(_program IN LISTS KL_UNTHREADED_TESTS)
    if(_program IN_LIST KL_UNTHREADED_TEST_PROGRAMS)
      message(FATAL_ERROR "${_program} is in scripts/tsan-unthreaded.txt, so none of its tests belongs in scripts/tsan-unthreaded-tests.txt")
    endif()
  endforeach()
endfunction()

# Adds TARGET to kl_threaded_tests when one of LABELS (a list) is a threaded label, unless
# scripts/tsan-unthreaded.txt lists it.
function(kl_note_threaded_test target labels)
  if(target IN_LIST KL_UNTHREADED_TESTS)
    return()
  endif()
  foreach(label IN LISTS labels)
    if(label IN_LIST KL_THREADED_LABELS)
      add_dependencies(kl_threaded_tests ${target})
      return()
    endif()
  endforeach()
endfunction()

# Precompiled headers of the test programs: GoogleTest, GoogleMock and the standard headers the
# tests use, made once in the holder target kl_test_pch and reused by every test program (a test
# source paid a second and a half to parse them, two hundred times over). The shell's tests
# (programs that link Qt's widgets see its flags and definitions too) get a holder of their own,
# kl_test_pch_qt, that adds Qt's widget headers. The compiler takes a precompiled header only where the
# flags that matter match the holder's; elsewhere it warns (-Winvalid-pch) and parses the headers
# as before. KL_TEST_PCH=OFF turns them off.
option(KL_TEST_PCH "Precompile the test programs' common headers" ON)
set(KL_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <atomic> <chrono> <cmath> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <random> <set> <sstream> <string> <thread> <vector>)
function(kl_test_pch_holder holder)
  if(TARGET ${holder})
    return()
  endif()
  if(holder STREQUAL "kl_test_pch_qt")
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
  endif()
  # The C source gives the holder a C precompiled header too (a standard header alone), for test
  # programs with C sources among their C++ ones.
  add_executable(${holder} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch_holder.cpp ${CMAKE_SOURCE_DIR}/cmake/pch_holder_c.c)
  target_link_libraries(${holder} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  # _REENTRANT: SDL2's flags bring it to nearly every test program, and the C library's headers
  # read it, so a header precompiled without it would be refused there.
  target_compile_definitions(${holder} PRIVATE KL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KL_BINARY_DIR="${CMAKE_BINARY_DIR}" _REENTRANT)
  set(_headers ${KL_TEST_PCH_HEADERS})
  if(holder STREQUAL "kl_test_pch_qt")
    list(APPEND _headers <QtWidgets/QtWidgets>)
  endif()
  # Each header only for C++ sources; the closing angle bracket of a header name would end the
  # generator expression, hence $<ANGLE-R>.
  list(TRANSFORM _headers REPLACE ">$" "$<ANGLE-R>")
  list(TRANSFORM _headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM _headers APPEND ">")
  target_precompile_headers(${holder} PRIVATE ${_headers} "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
endfunction()

# Sets OUT to TRUE when one of the targets LIBS links Qt's widgets, directly or through the
# libraries it links (those are defined before the tests, so their link lists are known here).
function(kl_links_qt out)
  set(_todo ${ARGN})
  set(_seen "")
  while(_todo)
    list(POP_FRONT _todo _lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
    if(_lib MATCHES "^Qt6?::Widgets$")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${_lib} OR _lib IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_lib})
    get_target_property(_alias ${_lib} ALIASED_TARGET)
    if(_alias)
      list(APPEND _todo ${_alias})
      continue()
    endif()
    get_target_property(_type ${_lib} TYPE)
    foreach(_prop INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
      if(_prop STREQUAL "LINK_LIBRARIES" AND _type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(_deps ${_lib} ${_prop})
      if(_deps)
        list(APPEND _todo ${_deps})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# kl_add_gtest(NAME LABEL <label> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>])
# One GoogleTest binary; every test it holds is registered with CTest under LABEL.
function(kl_add_gtest name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  kl_existing_sources(A_SOURCES ${A_SOURCES})
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  kl_note_threaded_test(${name} "${A_LABEL}")
  kl_guard_when_unthreaded(${name} _unthreaded _unthreaded_tests_re)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(KL_TEST_PCH)
    kl_links_qt(_qt ${A_LIBS})
    if(_qt)
      kl_test_pch_holder(kl_test_pch_qt Qt6::Widgets)
      target_precompile_headers(${name} REUSE_FROM kl_test_pch_qt)
    else()
      kl_test_pch_holder(kl_test_pch)
      target_precompile_headers(${name} REUSE_FROM kl_test_pch)
    endif()
  endif()
  # One discovery; the labels are set by a script that runs right after it in ctest (a label
  # list handed to the discovery's PROPERTIES is split into separate arguments there, and a
  # second, filtered discovery of the same binary registered every test twice). Suites named
  # *Regressions pin faults that were mended: they also carry the label `regressions`, so they
  # can be run together.
  # Listing the tests runs the (sanitized) binary when ctest starts; on a loaded machine that
  # takes longer than CMake's default of 5 s.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_LIST ${name}_TESTS
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${A_TIMEOUT})
  set(_labels ${A_LABEL})
  if(_unthreaded)
    list(APPEND _labels single-thread)
  endif()
  set(_regression_labels ${_labels} regressions)
  list(REMOVE_DUPLICATES _regression_labels)
  set(_labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${_labels_file}
    "set(_single_re \"${_unthreaded_tests_re}\")\n"
    "foreach(_t IN LISTS ${name}_TESTS)\n"
    "  if(_t MATCHES \"Regressions\\\\.\")\n"
    "    set(_l \"${_regression_labels}\")\n"
    "  else()\n"
    "    set(_l \"${_labels}\")\n"
    "  endif()\n"
    "  string(REGEX REPLACE \" .*\" \"\" _n \"\${_t}\")\n"
    "  if(_single_re AND _n MATCHES \"\${_single_re}\")\n"
    "    set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"\${_l};single-thread\" ENVIRONMENT \"KL_SINGLE_THREAD_TEST=\${_n}\")\n"
    "  else()\n"
    "    set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"\${_l}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_labels_file})
endfunction()

# kl_add_fuzzer(NAME SOURCES <files...> LIBS <targets...> CORPUS <dir> LABEL <label or "label;label">)
# The source defines LLVMFuzzerTestOneInput. With KL_FUZZ (clang) a real libFuzzer binary
# NAME is built; always a replay binary NAME_replay is built and its seed corpus runs as a test.
function(kl_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;LABEL" "SOURCES;LIBS" ${ARGN})
  kl_existing_sources(A_SOURCES ${A_SOURCES})
  if(NOT A_SOURCES)
    return()
  endif()
  if(KL_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  # The corpus player is compiled once and its object linked into every replay program.
  if(NOT TARGET kl_fuzz_replay_main)
    add_library(kl_fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  add_executable(${name}_replay ${A_SOURCES})
  kl_note_threaded_test(${name}_replay "${A_LABEL}")
  kl_guard_when_unthreaded(${name}_replay _unthreaded _unthreaded_tests_re)
  target_link_libraries(${name}_replay PRIVATE ${A_LIBS} kl_fuzz_replay_main)
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${A_CORPUS})
  set(_labels ${A_LABEL} fuzz)
  if(_unthreaded)
    list(APPEND _labels single-thread)
  endif()
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "${_labels}" TIMEOUT 600)
endfunction()

# kl_add_bench(NAME SOURCES <files...> LIBS <targets...>)
function(kl_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  kl_existing_sources(A_SOURCES ${A_SOURCES})
  if(NOT A_SOURCES)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY KL_BENCHMARKS ${name})
endfunction()

# The networking library's test PKI (knl_make_pki.py: openssl, ssh-keygen, protoc's python
# classes), made once per build by the target knl_test_pki into
# BUILD/tests/kelvonetworkingsockets/knl_pki; sets KNL_PKI_DIR in the caller. The tests and the
# benchmarks that connect with its certificates call it (the first call defines the target).
function(kl_knl_test_pki)
  set(dir ${CMAKE_BINARY_DIR}/tests/kelvonetworkingsockets/knl_pki)
  set(KNL_PKI_DIR ${dir} PARENT_SCOPE)
  if(TARGET knl_test_pki)
    return()
  endif()
  set(script ${CMAKE_SOURCE_DIR}/tests/kelvonetworkingsockets/knl_make_pki.py)
  add_custom_command(OUTPUT ${dir}/pki.txt
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND /usr/bin/python3 ${script} ${dir} ${KPROTO_SCHEMA_DIR}
    DEPENDS ${script} ${KPROTO_SCHEMA_DIR}/kelvonetworkingsockets_messages_certs.proto
    COMMENT "test PKI of the networking library" VERBATIM)
  add_custom_target(knl_test_pki DEPENDS ${dir}/pki.txt)
endfunction()
