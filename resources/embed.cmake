# Turns a file into a C++ source that defines one byte array and its size.
# -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nextern const unsigned char ${SYMBOL}[] = {${body} 0};\nextern const std::size_t ${SYMBOL}_size = ${size};\n")
