# Run after Vite: the Bengali faces again as plain TrueType, which GTK's text stack reads
# (it skips WOFF2), for the labels GTK itself draws. Arguments: -DTOOL (woff2_decompress),
# -DDIR (the assets folder of Vite's output).
file(GLOB faces ${DIR}/noto-sans-bengali-bengali-*-normal.woff2)
if(NOT faces)
  message(FATAL_ERROR "No Bengali face in ${DIR}")
endif()
foreach(face IN LISTS faces)
  execute_process(COMMAND ${TOOL} ${face} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${TOOL} could not unpack ${face}")
  endif()
endforeach()
