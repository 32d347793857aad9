// TEMPORARY stubs of the font tables (pdf/fonts/font_tables.h) that the
// font program sources call, until the real tables land: delete this file
// then. Only a handful of names are here; the values agree with the
// published tables (Adobe glyph list, ZapfDingbats list, Latin character
// set, StandardEncoding).
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "pdf/fonts/font_tables.h"

namespace quarvel::pdf::fonts {

namespace {

// One name and its value, shared by the glyph list and the dingbats list below.
struct TNameValue {
  std::string_view Name;
  uint32_t Unicode;
};

// The lookups scan from the front, so entries may be added in any order; if a name appeared twice,
// the first entry would win.
constexpr TNameValue kGlyphList[] = {
    {"A", 0x41},     {"Aacute", 0xC1}, {"B", 0x42},      {"C", 0x43},     {"Euro", 0x20AC},
    {"a", 0x61},     {"acute", 0xB4},  {"alpha", 0x3B1}, {"b", 0x62},     {"space", 0x20},
};

constexpr TNameValue kDingbats[] = {{"a1", 0x2701}, {"a11", 0x261B}, {"a12", 0x261E}, {"a13", 0x270C}};

// The four numbers are the standard, Mac, Windows and PDFDoc codes, with 0 where the encoding
// lacks the glyph. Euro has no standard or Mac code, but is 128 in the Windows encoding and 160 in
// PDFDoc.
constexpr TLatinGlyph kLatin[] = {
    {"A", 65, 65, 65, 65, 0x41},      {"Aacute", 0, 231, 193, 193, 0xC1}, {"B", 66, 66, 66, 66, 0x42},
    {"C", 67, 67, 67, 67, 0x43},      {"Euro", 0, 0, 128, 160, 0x20AC},   {"acute", 194, 171, 180, 180, 0xB4},
    {"space", 32, 32, 32, 32, 0x20},
};

// After the name come the code, the Unicode value and the width: alpha is code 97, U+03B1, 631
// wide.
constexpr TSymbolGlyph kSymbol[] = {{"alpha", 97, 0x3B1, 631}, {"space", 32, 0x20, 250}};

}  // namespace

// Only exact, case-sensitive names match: "A" gives 0x41 and "a" gives 0x61. Anything else gives
// 0, including a "C" followed by digits such as "C65", which is not read as a number here.
uint32_t GlyphNameToUnicode(std::string_view name) {
  for (const auto& e : kGlyphList)
    if (e.Name == name) return e.Unicode;
  return 0;
}

// Kept apart from the glyph list, so a name is found only through the function for its own list:
// "a11" gives 0x261B here and 0 from GlyphNameToUnicode.
uint32_t ZapfDingbatsToUnicode(std::string_view name) {
  for (const auto& e : kDingbats)
    if (e.Name == name) return e.Unicode;
  return 0;
}

// The pointer refers to a constant array, so it stays valid and must not be freed. Null means that
// the name is not listed.
const TLatinGlyph* FindLatinGlyph(std::string_view name) {
  for (const auto& e : kLatin)
    if (e.Name == name) return &e;
  return nullptr;
}

// The values in kLatin are all different, so at most one glyph can match. If two entries came to
// share a value, the earlier one would be returned.
const TLatinGlyph* FindLatinGlyphByUnicode(uint32_t unicode) {
  for (const auto& e : kLatin)
    if (e.Unicode == unicode) return &e;
  return nullptr;
}

// Searches only the Symbol glyphs: 0x3B1 finds alpha, while 0x41 gives null although the Latin
// table has it.
const TSymbolGlyph* FindSymbolGlyphByUnicode(uint32_t unicode) {
  for (const auto& e : kSymbol)
    if (e.Unicode == unicode) return &e;
  return nullptr;
}

// Only the standard encoding has names here. For any other base, in range or not, the caller gets
// a full table of ".notdef", so it can index by code without a check.
const std::array<std::string, 256>& BaseEncodingNames(int32_t base) {
  static const std::array<std::string, 256> standard = [] {
    std::array<std::string, 256> names;
    // Filling first gives each code that the list leaves out a name, for example 0 to 31, 176 and
    // 181.
    names.fill(".notdef");
    // The codes are not ASCII throughout: 39 is quoteright and 96 is quoteleft, while the straight
    // quote and the grave accent sit at 169 and 193.
    constexpr std::pair<int, std::string_view> kStandard[] = {
      {32, "space"}, {33, "exclam"}, {34, "quotedbl"}, {35, "numbersign"}, {36, "dollar"},
      {37, "percent"}, {38, "ampersand"}, {39, "quoteright"}, {40, "parenleft"}, {41, "parenright"},
      {42, "asterisk"}, {43, "plus"}, {44, "comma"}, {45, "hyphen"}, {46, "period"}, {47, "slash"},
      {48, "zero"}, {49, "one"}, {50, "two"}, {51, "three"}, {52, "four"}, {53, "five"}, {54, "six"},
      {55, "seven"}, {56, "eight"}, {57, "nine"}, {58, "colon"}, {59, "semicolon"}, {60, "less"},
      {61, "equal"}, {62, "greater"}, {63, "question"}, {64, "at"}, {65, "A"}, {66, "B"}, {67, "C"},
      {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"}, {74, "J"}, {75, "K"}, {76, "L"},
      {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"}, {83, "S"}, {84, "T"}, {85, "U"},
      {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"}, {90, "Z"}, {91, "bracketleft"}, {92, "backslash"},
      {93, "bracketright"}, {94, "asciicircum"}, {95, "underscore"}, {96, "quoteleft"}, {97, "a"},
      {98, "b"}, {99, "c"}, {100, "d"}, {101, "e"}, {102, "f"}, {103, "g"}, {104, "h"}, {105, "i"},
      {106, "j"}, {107, "k"}, {108, "l"}, {109, "m"}, {110, "n"}, {111, "o"}, {112, "p"}, {113, "q"},
      {114, "r"}, {115, "s"}, {116, "t"}, {117, "u"}, {118, "v"}, {119, "w"}, {120, "x"}, {121, "y"},
      {122, "z"}, {123, "braceleft"}, {124, "bar"}, {125, "braceright"}, {126, "asciitilde"},
      {161, "exclamdown"}, {162, "cent"}, {163, "sterling"}, {164, "fraction"}, {165, "yen"},
      {166, "florin"}, {167, "section"}, {168, "currency"}, {169, "quotesingle"}, {170, "quotedblleft"},
      {171, "guillemotleft"}, {172, "guilsinglleft"}, {173, "guilsinglright"}, {174, "fi"}, {175, "fl"},
      {177, "endash"}, {178, "dagger"}, {179, "daggerdbl"}, {180, "periodcentered"}, {182, "paragraph"},
      {183, "bullet"}, {184, "quotesinglbase"}, {185, "quotedblbase"}, {186, "quotedblright"},
      {187, "guillemotright"}, {188, "ellipsis"}, {189, "perthousand"}, {191, "questiondown"},
      {193, "grave"}, {194, "acute"}, {195, "circumflex"}, {196, "tilde"}, {197, "macron"},
      {198, "breve"}, {199, "dotaccent"}, {200, "dieresis"}, {202, "ring"}, {203, "cedilla"},
      {205, "hungarumlaut"}, {206, "ogonek"}, {207, "caron"}, {208, "emdash"}, {225, "AE"},
      {227, "ordfeminine"}, {232, "Lslash"}, {233, "Oslash"}, {234, "OE"}, {235, "ordmasculine"},
      {241, "ae"}, {245, "dotlessi"}, {248, "lslash"}, {249, "oslash"}, {250, "oe"}, {251, "germandbls"}};
    // The assignment copies each view into the string that the table owns.
    for (const auto& [code, name] : kStandard) names[code] = name;
    return names;
  }();
  // A separate static, because the function returns a reference and needs a table that outlives
  // the call. Both tables are built on the first call, whichever base is asked for.
  static const std::array<std::string, 256> none = [] {
    std::array<std::string, 256> names;
    names.fill(".notdef");
    return names;
  }();
  return base == beStandard ? standard : none;
}

}  // namespace quarvel::pdf::fonts
