# Turns a file into a header holding its bytes as a constexpr array, so the executable carries it
# as a resource. Run as: cmake -DINPUT=file -DOUTPUT=header -DSYMBOL=name -P EmbedResource.cmake
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," content "${content}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n  " content "${content}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n#pragma once\n\n"
  "inline constexpr char ${SYMBOL}[] = {\n  ${content}'\\0'};\n"
  "inline constexpr unsigned long ${SYMBOL}Size = sizeof(${SYMBOL}) - 1;\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
