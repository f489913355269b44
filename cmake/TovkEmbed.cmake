# tovk_embed(TARGET SYMBOL BASE_DIR FILES f... [DEPENDS d...])
# Makes a static library TARGET defining `std::span<const tovk::embed::File> SYMBOL()`
# (declare it yourself, or include the header written next to the source: SYMBOL.h).
function(tovk_embed target symbol base_dir)
  cmake_parse_arguments(ARG "" "" "FILES;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  set(hdr_dir ${CMAKE_CURRENT_BINARY_DIR}/embed_include/${target})
  file(MAKE_DIRECTORY ${hdr_dir})
  file(WRITE ${hdr_dir}/${symbol}.h.tmp
       "#pragma once\n#include <tovk_embed/embedded.h>\nstd::span<const tovk::embed::File> ${symbol}();\n")
  configure_file(${hdr_dir}/${symbol}.h.tmp ${hdr_dir}/${symbol}.h COPYONLY)
  add_custom_command(
    OUTPUT ${out}
    COMMAND tovk_embed_tool ${out} ${symbol} ${base_dir} ${ARG_FILES}
    DEPENDS tovk_embed_tool ${ARG_FILES} ${ARG_DEPENDS}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  add_library(${target} STATIC ${out})
  target_include_directories(${target} PUBLIC ${hdr_dir})
  target_link_libraries(${target} PUBLIC tovk_embed_headers)
endfunction()
