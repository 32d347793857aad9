// The Unicode-to-code tables and width arrays of document fonts
// (TPDFFont), built from the built-in font tables: one-byte encodings with
// their differences, the Symbol and ZapfDingbats encodings, the inverse of
// a ToUnicode CMap, and the standard-14 width arrays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "pdf/fonts/cmap.h"
#include "pdf/forms/object_store.h"
#include "pdf/syntax/array.h"

namespace quarvel::pdf::document_font {

using TCMap = fonts::TMarrickPDFLibraryCMap;
// The Unicode value at each one-byte code (0: none).
using TCodeUnicodes = std::array<uint16_t, 256>;

// The base encoding (fonts::TBaseEncoding) that an encoding name stands
// for: StandardEncoding, MacRomanEncoding, WinAnsiEncoding, PDFDocEncoding
// or MacExpertEncoding; -1 for any other name.
int32_t BaseEncodingByName(TBytesView name);
// The Unicode value of each code of a base encoding. Standard, MacRoman,
// WinAnsi and PDFDoc take the Latin character set by that encoding's code;
// MacExpert its glyph names through the glyph list.
TCodeUnicodes BaseEncodingUnicodes(int32_t base);
// Applies a Differences array: each number sets the code that the names
// after it take, one each, their glyph list values (0 for a name the list
// lacks). Codes outside 0-255 are skipped.
void ApplyDifferences(TPDFObjectStore& store, const TPDFArray& differences, TCodeUnicodes& unicodes);

// A table with the one-byte code space from the smallest to the largest
// code that has a value, mapping each non-zero value to its code (a value
// at several codes maps to each, the lowest code first).
std::unique_ptr<TCMap> OneByteTable(const TCodeUnicodes& unicodes);
// Every unit 0-255 to the byte of the same value.
std::unique_ptr<TCMap> OneByteIdentityTable();
// The Symbol font's characters to their codes in its built-in encoding,
// code space 32-254.
std::unique_ptr<TCMap> SymbolTable();
// The units 32-254 to the bytes of the same value, code space 32-254.
std::unique_ptr<TCMap> DingbatsTable();

// Adds to a ToUnicode CMap the way back: each unit that a code maps to
// alone (bf chars and bf ranges) to that code's bytes, sized by the
// codespace range that holds the code (2 bytes when none does). A unit
// that several codes give maps to the lowest of them.
void AddInverseMappings(TCMap& toUnicode);

// Standard widths for codes 24-255 (index code - 24) of a standard-14 row:
// rows 1-12 by the WinAnsi codes of the Latin character set (code 160 as
// the space, codes without a name 0), rows 13 and 14 the built-in
// encoding's widths of codes 32-254.
std::vector<int32_t> StandardWidths(int32_t row);
// Rows 13 and 14: the widths of codes 32-254 (index code - 32).
std::vector<int32_t> SymbolicWidths(int32_t row);

}  // namespace quarvel::pdf::document_font
