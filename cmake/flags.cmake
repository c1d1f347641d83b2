# Numeric flags shared by both builds: fights must come out the same natively and in wasm.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)

# The native build (RelWithDebInfo) keeps line tables only: a backtrace still names files and lines,
# and the sources that include nlohmann-json or GoogleTest compile about a third faster than with
# full debug information.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

# Undefined behaviour stops the program in both sanitizer builds, so a test or fuzzer fails on it
# instead of printing it and carrying on.
option(ICX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The fuzz targets share the sanitizer build: one compile of the libraries serves the unit tests and
# the fuzzers, which is most of what `make test` spends building.
option(ICX_FUZZ "Also build the libFuzzer targets (needs clang and ICX_SANITIZE)" OFF)
if(ICX_FUZZ AND NOT (ICX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  message(FATAL_ERROR "ICX_FUZZ needs clang (CC=clang CXX=clang++) and ICX_SANITIZE=ON")
endif()
if(ICX_SANITIZE)
  set(ICX_SANITIZERS address,undefined)
  if(ICX_FUZZ)
    # Coverage for libFuzzer in every library; only the fuzz targets link its main.
    set(ICX_SANITIZERS fuzzer-no-link,${ICX_SANITIZERS})
  endif()
  # -O1 keeps the reports readable and runs the tests several times faster than -O0; line tables
  # (-g1, after the build type's -g) are all a report's stack needs and compile much faster.
  add_compile_options(-fsanitize=${ICX_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# nlohmann-json, header-only, for both builds. The web build cannot see /usr/include as a whole
# (glibc headers would shadow its own), so it gets a folder holding just this library.
add_library(icx_json INTERFACE)
if(EMSCRIPTEN)
  set(ICX_JSON_DIR ${CMAKE_BINARY_DIR}/third_party)
  file(MAKE_DIRECTORY ${ICX_JSON_DIR})
  file(CREATE_LINK /usr/include/nlohmann ${ICX_JSON_DIR}/nlohmann SYMBOLIC)
  target_include_directories(icx_json SYSTEM INTERFACE ${ICX_JSON_DIR})
endif()
# Natively it is on the default include path.
