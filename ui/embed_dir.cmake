# cmake -DTOOL=embed-tool -DOUT=file.cpp -DSYMBOL=name -DDIR=folder -P embed_dir.cmake
# Embeds every file under DIR (sorted, so the output is stable between builds).
file(GLOB_RECURSE files LIST_DIRECTORIES false ${DIR}/*)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "embed_dir: ${DIR} holds no files")
endif()
execute_process(COMMAND ${TOOL} ${OUT} ${SYMBOL} ${DIR} ${files} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "embed_dir: the embed tool failed (${rc})")
endif()
