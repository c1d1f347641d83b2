# Text tables, code page 437, fonts, pilot pictures, pilot records and tournaments. Included from
# CMakeLists.txt before its web-build return, so the library part reaches both builds.
target_sources(icx_formats PRIVATE
  codepage.cpp
  font.cpp
  pic.cpp
  pilot.cpp
  text_table.cpp
  trn.cpp
  utf8.cpp)

if(EMSCRIPTEN)
  return()
endif()

icx_test(icx_text_formats_test
  codepage_test.cpp
  font_test.cpp
  pic_test.cpp
  pilot_test.cpp
  text_table_test.cpp
  trn_test.cpp
  testing/text_fixtures.cpp
  LIBS icx_formats icx_formats_testing PREFIX formats.)

if(ICX_FUZZ)
  # Seed corpora written at build time from the in-code fixtures (also those of the translation
  # fuzzer in src/lang).
  add_executable(icx_text_formats_seeds fuzz/text_seeds.cpp testing/text_fixtures.cpp)
  target_link_libraries(icx_text_formats_seeds PRIVATE icx_formats_testing)
  set(ICX_TEXT_SEEDS ${CMAKE_BINARY_DIR}/text_seeds CACHE INTERNAL "")
  add_custom_command(OUTPUT ${ICX_TEXT_SEEDS}/.stamp
    COMMAND icx_text_formats_seeds ${ICX_TEXT_SEEDS}
    COMMAND ${CMAKE_COMMAND} -E touch ${ICX_TEXT_SEEDS}/.stamp
    DEPENDS icx_text_formats_seeds)
  add_custom_target(icx_text_seed_corpora ALL DEPENDS ${ICX_TEXT_SEEDS}/.stamp)
  foreach(target fuzz_text_table fuzz_pic fuzz_trn fuzz_pilot)
    icx_fuzz(${target} fuzz/${target}.cpp LIBS icx_formats SEEDS ${ICX_TEXT_SEEDS}/${target})
    add_dependencies(${target} icx_text_seed_corpora)
  endforeach()
endif()
