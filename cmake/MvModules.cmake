# Helpers that keep every folder's CMakeLists.txt a few lines long.
#
#   mv_add_logic_module(<name> [DEPENDS <libs>...])
#       Compiles src/<name>/*.cpp into the OBJECT library mv_<name>; every logic module is merged
#       into the one static library mv_logic, so link order never matters between them. The
#       modules among DEPENDS (mv_<folder>) are the folders src/<name>/ may include.
#   mv_declare_layer(<folder> USES <folders>... [AVOIDS <folders>...])
#       The folders src/<folder>/ may include (with what they use in turn), for the folders that
#       are not logic modules; AVOIDS names folders below them that src/<folder>/ must still not
#       include itself (it reaches them only through the ones it uses). The test layering_follows_the_declared_order checks the includes
#       of every folder against these declarations (cmake/CheckLayers.cmake).
#   mv_add_test_suite(<folder> [LIBS <libs>...] [ENVIRONMENT <var=value>...] [PCH <headers>...])
#       Builds tests/<folder>/*_test.cpp into <folder>_tests and registers each case with ctest.
#       The suite precompiles GoogleTest, the standard headers the tests share and the headers
#       named after PCH; it is compiled as mv_set_test_code_options says.
#   mv_set_test_code_options(<target>)
#       Test code compiles for a quick build rather than a quick program: -Og -g1 in place of
#       the build type's -O2 -g (sanitizer builds keep theirs). -DMV_QUICK_TEST_BUILD=OFF compiles
#       the tests with the build type's flags and without precompiled headers.
#   mv_set_warnings(<target>)
#       The project's warning set (-Wall -Wextra ..., -Werror with MV_WARNINGS_AS_ERRORS).

include_guard(GLOBAL)

function(mv_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  # g++ 12 reports -Wrestrict inside <string> for code that copies short strings at -O3 and
  # under the sanitizers (a known false positive of that compiler version).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(MV_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sanitizers apply to everything we build, tests and logic alike.
if(MV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing builds instrument everything for coverage and run under both sanitizers.
if(MV_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set_property(GLOBAL PROPERTY MV_LOGIC_MODULES "")
set_property(GLOBAL PROPERTY MV_LAYERS "")

function(mv_declare_layer folder)
  cmake_parse_arguments(ARG "" "" "USES;AVOIDS" ${ARGN})
  list(JOIN ARG_USES "," uses)
  list(JOIN ARG_AVOIDS "," avoids)
  set_property(GLOBAL APPEND PROPERTY MV_LAYERS "${folder}:${uses}:${avoids}")
endfunction()

function(mv_add_logic_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(mv_${name} OBJECT ${sources})
  target_include_directories(mv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mv_${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(mv_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  mv_set_warnings(mv_${name})
  set_property(GLOBAL APPEND PROPERTY MV_LOGIC_MODULES mv_${name})
  set(uses ${ARG_DEPENDS})
  list(FILTER uses INCLUDE REGEX "^mv_")
  list(TRANSFORM uses REPLACE "^mv_" "")
  mv_declare_layer(${name} USES ${uses})
endfunction()

# Called once after every logic module has been added.
function(mv_finish_logic_library)
  get_property(modules GLOBAL PROPERTY MV_LOGIC_MODULES)
  # Linking an OBJECT library directly puts its objects into mv_logic; consumers get the
  # include paths and dependencies through the PUBLIC link.
  add_library(mv_logic STATIC)
  target_link_libraries(mv_logic PUBLIC ${modules})
endfunction()

# Test code spends its time in the compiler, not in the optimised program (the tests call the
# product's code, which keeps the build type's level): -Og and line tables only (-g1, enough for
# a backtrace) cost about half the time of -O2 -g per test file. Sanitizer and fuzzing builds keep
# their usual flags, so that their reports stay comparable; Debug builds keep theirs.
function(mv_set_test_code_options target)
  if(MV_QUICK_TEST_BUILD AND NOT MV_SANITIZE AND NOT MV_BUILD_FUZZERS)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>
                                             $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
endfunction()

# What every test file includes: precompiled once a suite.
set(MV_TEST_PCH <gtest/gtest.h> <algorithm> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <sstream> <string> <string_view> <vector>)

function(mv_add_test_suite folder)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT;PCH" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE mv_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${folder}_tests PRIVATE MV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                                      MV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  mv_set_warnings(${folder}_tests)
  mv_set_test_code_options(${folder}_tests)
  if(MV_QUICK_TEST_BUILD)
    target_precompile_headers(${folder}_tests PRIVATE ${MV_TEST_PCH} ${ARG_PCH})
  endif()
  set(props "")
  if(ARG_ENVIRONMENT)
    set(props PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${folder}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${props})
endfunction()
