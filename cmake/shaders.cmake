# GLSL ES 3.00 shaders: embedded into C++ as raw strings, and checked with glslangValidator (Debian's
# glslang-tools) in the native build, so a shader a browser would refuse fails the build instead of
# the page.
#
# icx_shaders(TARGET target HEADER name NAMESPACE ns FILES file...): a header `name` in the target's
# build folder declaring ns::k<CamelName><Stage> for each file (sprite.frag -> kSpriteFrag).
function(icx_shaders)
  cmake_parse_arguments(S "" "TARGET;HEADER;NAMESPACE" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${S_HEADER})
  set(body "#pragma once\n// Generated from the shader sources by cmake/shaders.cmake.\nnamespace ${S_NAMESPACE} {\n")
  set(stamps "")
  if(NOT EMSCRIPTEN)
    find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
  endif()
  foreach(file ${S_FILES})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    get_filename_component(base ${file} NAME_WE)
    get_filename_component(ext ${file} EXT)
    string(SUBSTRING ${ext} 1 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${ext} 2 -1 rest)
    string(SUBSTRING ${base} 0 1 bfirst)
    string(TOUPPER ${bfirst} bfirst)
    string(SUBSTRING ${base} 1 -1 brest)
    file(READ ${path} text)
    string(APPEND body "inline constexpr const char* k${bfirst}${brest}${first}${rest} = R\"icxglsl(${text})icxglsl\";\n")
    if(GLSLANG_VALIDATOR)
      set(stamp ${CMAKE_CURRENT_BINARY_DIR}/generated/${base}${ext}.checked)
      add_custom_command(OUTPUT ${stamp}
        COMMAND ${GLSLANG_VALIDATOR} ${path}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${path}
        COMMENT "Checking ${file} as GLSL ES 3.00")
      list(APPEND stamps ${stamp})
    endif()
  endforeach()
  string(APPEND body "}  // namespace ${S_NAMESPACE}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}" @ONLY)
  target_include_directories(${S_TARGET} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  if(stamps)
    add_custom_target(${S_TARGET}_shaders_checked DEPENDS ${stamps})
    add_dependencies(${S_TARGET} ${S_TARGET}_shaders_checked)
  endif()
endfunction()
