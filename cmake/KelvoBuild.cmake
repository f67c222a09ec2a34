# Shared build helpers: warnings, sanitizers, and the test, fuzz and benchmark target functions.

add_compile_options(-Wall -Wextra)
add_compile_definitions(_GNU_SOURCE)

# Debug information is written compressed (objects, archives and programs): every test program
# links the static libraries it uses with their debug information, and uncompressed a sanitized
# tree took over 20 GB. Debuggers and the sanitizers' symbolizers read the compressed sections.
add_compile_options(-gz)
add_link_options(-gz)
# Relative relocations packed (DT_RELR) where the linker can: a sanitized program holds millions
# of pointers to its own checks' data, and one 24-byte relocation each made a fifth of its size.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KL_LINKER_PACKS_RELATIVE_RELOCS)
if(KL_LINKER_PACKS_RELATIVE_RELOCS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()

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
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/tsan-labels.txt _kl_threaded_lines)
set(KL_THREADED_LABELS "")
foreach(_line ${_kl_threaded_lines})
  string(STRIP "${_line}" _line)
  if(_line AND NOT _line MATCHES "^#")
    list(APPEND KL_THREADED_LABELS ${_line})
  endif()
endforeach()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/tsan-labels.txt)
if(NOT TARGET kl_threaded_tests)
  add_custom_target(kl_threaded_tests)
endif()

# Adds TARGET to kl_threaded_tests when LABEL is one of the threaded labels.
function(kl_note_threaded_test target label)
  if(label IN_LIST KL_THREADED_LABELS)
    add_dependencies(kl_threaded_tests ${target})
  endif()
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
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KL_BINARY_DIR="${CMAKE_BINARY_DIR}")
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
  set(_regression_labels ${A_LABEL} regressions)
  list(REMOVE_DUPLICATES _regression_labels)
  set(_labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${_labels_file}
    "foreach(_t IN LISTS ${name}_TESTS)\n"
    "  if(_t MATCHES \"Regressions\\\\.\")\n"
    "    set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${_regression_labels}\")\n"
    "  else()\n"
    "    set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${A_LABEL}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_labels_file})
endfunction()

# kl_add_fuzzer(NAME SOURCES <files...> LIBS <targets...> CORPUS <dir> LABEL <label>)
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
  add_executable(${name}_replay ${A_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  kl_note_threaded_test(${name}_replay "${A_LABEL}")
  target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${A_CORPUS})
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "${A_LABEL};fuzz" TIMEOUT 600)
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
