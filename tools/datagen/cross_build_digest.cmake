# datagen built for the web writes the same data set as the native one: both digests equal the
# recorded one. cmake -DWEB=<datagen-node> -DNATIVE=<datagen> -DRECORDED=<set.digest> -P <this file>
file(STRINGS ${RECORDED} recorded LIMIT_COUNT 1)
foreach(build WEB NATIVE)
  execute_process(COMMAND ${${build}} --digest RESULT_VARIABLE rc OUTPUT_VARIABLE digest ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${${build}} --digest failed (${rc}): ${err}")
  endif()
  message("${build}: ${digest}")
  if(NOT digest STREQUAL recorded)
    message(FATAL_ERROR "${${build}} --digest gives ${digest}, the recorded set digest is ${recorded}")
  endif()
endforeach()
