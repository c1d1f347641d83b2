# icxtool's ctest: `check` on generated files, exit codes and exact lines.
execute_process(COMMAND ${FIXTURES} ${DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fixture writer failed (${rc})")
endif()

function(expect args code text)
  execute_process(COMMAND ${ICXTOOL} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL ${code})
    message(FATAL_ERROR "icxtool ${args}: exit ${rc}, expected ${code}\n${out}${err}")
  endif()
  if(NOT out STREQUAL text)
    message(FATAL_ERROR "icxtool ${args}: printed\n[${out}]\nexpected\n[${text}]")
  endif()
endfunction()

expect("check;${DIR}/good.zip" 0 "${DIR}/good.zip: ZIP archive, 5 entries (1 folders), 4 game files\n")
expect("check;${DIR}/damaged.zip" 1 "${DIR}/damaged.zip: The archive is damaged.\n")
expect("check;${DIR}/installer.exe;${DIR}/image.png" 0
       "${DIR}/installer.exe: installer after a 120000-byte stub, 5 entries (1 folders), 4 game files\n${DIR}/image.png: PNG 2x2, colour type 3, 8-bit, 2 palette entries\n")
expect("check;${DIR}/good.zip;${DIR}/damaged.zip" 1
       "${DIR}/good.zip: ZIP archive, 5 entries (1 folders), 4 game files\n${DIR}/damaged.zip: The archive is damaged.\n")

expect("check;${DIR}/scene.bk;${DIR}/robot.af;${DIR}/ALTPALS.DAT;${DIR}/strings.anim" 0
       "${DIR}/scene.bk: BK scene 8, 320x200, 2 animations, 2 palettes\n${DIR}/robot.af: AF robot 3, health 200, endurance 14080, 3 moves\n${DIR}/ALTPALS.DAT: ALTPALS.DAT, 11 palettes\n${DIR}/strings.anim: animation strings: 2 strings, 6 frames\n")
# Text tables go by their names, whatever their size.
expect("check;${DIR}/ENGLISH.DAT;${DIR}/german.dat" 0
       "${DIR}/ENGLISH.DAT: text table, 0 texts (0 empty)\n${DIR}/german.dat: text table, 2 texts (1 empty)\n")
expect("check;${DIR}/short.af" 1 "${DIR}/short.af: Read of 30 bytes at 4868 past end of data (4893)\n")
execute_process(COMMAND ${ICXTOOL} anim "x=160y=100Z90-" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
string(JSON ticks GET "${out}" frames 0 ticks)
string(JSON x GET "${out}" frames 0 tags 0 x=)
if(NOT rc EQUAL 0 OR NOT ticks EQUAL 90 OR NOT x EQUAL 160)
  message(FATAL_ERROR "icxtool anim: unexpected JSON\n${out}")
endif()

execute_process(COMMAND ${ICXTOOL} dump ${DIR}/good.zip RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "icxtool dump failed (${rc})")
endif()
string(JSON files GET "${out}" gameFiles)
string(JSON count LENGTH "${files}")
string(JSON first GET "${out}" gameFiles 0 name)
string(JSON format GET "${out}" format)
if(NOT count EQUAL 4 OR NOT first STREQUAL "ENGLISH.DAT" OR NOT format STREQUAL "zip")
  message(FATAL_ERROR "icxtool dump: unexpected JSON\n${out}")
endif()
