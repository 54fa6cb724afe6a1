# Helpers shared by every folder's CMakeLists.txt.

# orbitrax_add_tree(<folder>): adds every sub-folder of <folder> that has a CMakeLists.txt, at any depth,
# so that a new test, bench or fuzz folder joins the build by existing.
function(orbitrax_add_tree root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(f IN LISTS lists)
    get_filename_component(d ${f} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
    add_subdirectory(${d} ${CMAKE_CURRENT_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# orbitrax_add_test(<name> LABELS <label...> SOURCES <src...> LIBS <lib...>)
# One GoogleTest executable, registered with ctest under its labels (one area per label, so that
# `ctest -L hwsim` runs one area alone).
function(orbitrax_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# orbitrax_add_bench(<name> SOURCES <src...> LIBS <lib...>)
# Benchmarks are built with everything else (so they keep compiling) and run by scripts/bench.
function(orbitrax_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
endfunction()

# orbitrax_add_fuzzer(<name> SOURCES <src...> LIBS <lib...> [SECONDS n])
# A libFuzzer target; ctest in the fuzz build runs it for a bounded time over its seed corpus
# (fuzz/<area>/corpus/<name>, if present).
function(orbitrax_add_fuzzer name)
  cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ORBITRAX_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 30)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${work})
  set(args ${work})
  if(EXISTS ${corpus})
    list(APPEND args ${corpus})
  endif()
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${args})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY ORBITRAX_FUZZERS ${name})
endfunction()

# orbitrax_add_test_folder(LABEL <area> LIBS <lib...> [EXTRA_SOURCES <src...>])
# One test executable per `<Module>_test.cpp` in the calling folder, named `<area>_<Module>_test` and
# labelled with the area and the module's name in lower case. EXTRA_SOURCES (shared fixtures) are
# compiled into each of them.
function(orbitrax_add_test_folder)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_test$" "" module ${stem})
    string(TOLOWER ${module} lower)
    set(args)
    if(T_TIMEOUT)
      set(args TIMEOUT ${T_TIMEOUT})
    endif()
    orbitrax_add_test(${T_LABEL}_${stem} LABELS ${T_LABEL} ${lower}
                      SOURCES ${src} ${T_EXTRA_SOURCES} LIBS ${T_LIBS} ${args})
  endforeach()
endfunction()

# orbitrax_add_library(<name> [LIBS <lib...>]): a static library of every .cpp in the calling folder.
function(orbitrax_add_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} Threads::Threads)
endfunction()
