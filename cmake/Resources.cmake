# markview_embed_resource(target input symbol): makes <input name>.h in the build tree, holding the
# bytes of input, and lets target include it.
function(markview_embed_resource target input symbol)
  get_filename_component(name "${input}" NAME)
  set(header "${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.h")
  add_custom_command(
    OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${header} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake"
    COMMENT "Embedding ${input}")
  target_sources(${target} PRIVATE "${header}")
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
endfunction()
