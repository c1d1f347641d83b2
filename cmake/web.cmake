# The web build: wasm exceptions carry the user-facing error texts; no Emscripten ports (they download).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1)
set(ICX_DIST ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${ICX_DIST}/assets)
