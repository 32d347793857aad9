# Turns a file into a C++ source that defines one byte array and its size.
# -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name
#
# Made for files of megabytes: the file is read in pieces of 16 KiB, each
# becoming one string literal of \x escapes, which compilers read far faster
# than a list of numbers (GCC: 0.5 s instead of 9 s for 2 MB). CMake's
# regular expressions cost about a microsecond a byte, so the pattern takes
# eight bytes a match, and nothing is gathered in one growing string. The
# array ends with the literal's terminating 0, which the size leaves out.
file(SIZE ${INPUT} size)
set(piece 16384)  # bytes a line; a multiple of 8
set(two "([0-9a-f][0-9a-f])")
set(eight "${two}${two}${two}${two}${two}${two}${two}${two}")
set(tmp ${OUTPUT}.tmp)
file(WRITE ${tmp} "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nextern const unsigned char ${SYMBOL}[] =\n")
set(offset 0)
while(offset LESS size)
  file(READ ${INPUT} hex OFFSET ${offset} LIMIT ${piece} HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR whole "${hexlen} / 16 * 16")
  string(SUBSTRING "${hex}" 0 ${whole} head)
  string(SUBSTRING "${hex}" ${whole} -1 tail)
  string(REGEX REPLACE "${eight}" "\\\\x\\1\\\\x\\2\\\\x\\3\\\\x\\4\\\\x\\5\\\\x\\6\\\\x\\7\\\\x\\8" head "${head}")
  string(REGEX REPLACE "${two}" "\\\\x\\1" tail "${tail}")
  file(APPEND ${tmp} "\"${head}${tail}\"\n")
  math(EXPR offset "${offset} + ${piece}")
endwhile()
if(size EQUAL 0)
  file(APPEND ${tmp} "\"\"\n")
endif()
file(APPEND ${tmp} ";\nextern const std::size_t ${SYMBOL}_size = ${size};\n")
file(RENAME ${tmp} ${OUTPUT})
