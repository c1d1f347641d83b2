# The web build's fightsim traces the same fight as the native one, tick by tick.
# cmake -DWEB=<fightsim-node> -DNATIVE=<fightsim> -DDATA=<set dir> -DSCRIPT=<script> -DOUT=<dir> -P <this file>
# Each build runs the script on every arena with its own robot pair (a match: it stops at the match's
# end, or after 10,000 ticks); on a difference the first tick that differs is named with both checksums.
file(MAKE_DIRECTORY ${OUT})
set(runs "0 0 1" "1 2 3" "2 4 5" "3 6 7" "4 8 10")
foreach(run IN LISTS runs)
  separate_arguments(run)
  list(GET run 0 arena)
  list(GET run 1 h1)
  list(GET run 2 h2)
  set(args --arena ${arena} --h1 ${h1} --h2 ${h2} --p1 ${arena} --p2 9 --seed 7 --ticks 10000
           --script ${SCRIPT} --data ${DATA} --trace)
  foreach(build WEB NATIVE)
    execute_process(COMMAND ${${build}} ${args} RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/${build}-${arena}.txt
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${${build}} ${args} failed (${rc}): ${err}")
    endif()
  endforeach()
  file(STRINGS ${OUT}/WEB-${arena}.txt web)
  file(STRINGS ${OUT}/NATIVE-${arena}.txt native)
  list(LENGTH native count)
  # A match may end before the script's ticks run out: the summary says how many ran.
  list(GET native -1 summary)
  string(JSON ran ERROR_VARIABLE bad GET "${summary}" ticks)
  math(EXPR traced "${count} - 1")
  if(bad OR NOT ran EQUAL traced OR ran LESS 1)
    message(FATAL_ERROR "arena ${arena}: the native trace has ${count} lines, not the ticks its summary names")
  endif()
  if(NOT web STREQUAL native)
    # Name the first differing line.
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET web ${i} w)
      list(GET native ${i} n)
      if(NOT w STREQUAL n)
        message(FATAL_ERROR "arena ${arena} (robots ${h1} and ${h2}): the traces differ first at tick ${i}\n"
                            "  native: ${n}\n  web:    ${w}")
      endif()
    endforeach()
    message(FATAL_ERROR "arena ${arena}: the traces differ in length")
  endif()
  message("arena ${arena}, robots ${h1} and ${h2}: the same ${ran} ticks; ${summary}")
endforeach()
