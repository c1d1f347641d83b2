# Numeric flags shared by both builds: fights must come out the same natively and in wasm.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)

# Undefined behaviour stops the program in both sanitizer builds, so a test or fuzzer fails on it
# instead of printing it and carrying on.
option(ICX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ICX_SANITIZE)
  # -O1 keeps the reports readable and runs the tests several times faster than -O0.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ICX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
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
