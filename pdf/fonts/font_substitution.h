// Substitution of fonts that are not embedded: FontMatchSystemName (an
// installed family and style for a PostScript or Windows font name), the
// CJK face tables, CJKCharsetForCMap and the family choice of
// SubstituteCJKFace. The functions that take a family list are the rules
// alone; the others consult the installed fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/word_pair_list.h"

namespace quarvel::pdf::fonts {

// An installed family with the style asked of it.
struct TSystemFace {
  std::string Family;
  bool Bold = false;
  bool Italic = false;
};

// Descriptor flags.
inline constexpr int32_t kFlagFixedPitch = 1;
inline constexpr int32_t kFlagSerif = 2;
inline constexpr int32_t kFlagSymbolic = 4;
inline constexpr int32_t kFlagScript = 8;
inline constexpr int32_t kFlagItalic = 64;

// FontMatchSystemName over a sorted list of installed families (those of
// the default character set).
TSystemFace FontMatchSystemName(std::string_view name, int32_t flags, const std::vector<std::string>& families);
// The same over platform::fonts::InstalledFamilies(csDefault).
TSystemFace FontMatchSystemName(std::string_view name, int32_t flags);

// The CJK face of a non-embedded CIDFont (or simple font with an encoding
// CMap): the first matching row of the path's table (a case-sensitive
// prefix test on the BaseFont as given; native names in their code page
// 932 spelling, and also in UTF-8), then the Panose rule, then the Flags
// table. Charset is 128 for "MS-Mincho" (always Shift JIS), else -1 (the
// CMap decides).
struct TCJKFaceChoice {
  std::string Face;
  int32_t Charset = -1;
};
TCJKFaceChoice CJKFaceForBaseFont(std::string_view baseFont, bool trueTypePath, int32_t flags,
                                  std::string_view panose);

// The character set an encoding CMap (and the CIDSystemInfo, for the
// Identity CMaps) implies, and the code page of the collection's CID ->
// Unicode table (0: none).
struct TCJKCharset {
  int32_t Charset = 0;
  int32_t CodePage = 0;
};
TCJKCharset CJKCharsetForCMap(std::string_view cmapName, std::string_view cidSystemInfo);

// The family SubstituteCJKFace asks for, steps 2-4: the face itself when
// installed for the character set; else its native name (code page 932 or
// UTF-8 spelling, the spaced spellings of the four MS faces next); else,
// when the character set has installed families, FontMatchSystemName of
// the font name; else the face (the platform's default takes over).
std::string ChooseCJKFamily(std::string_view face, std::string_view fontName, int32_t flags,
                            const std::vector<std::string>& charsetFamilies,
                            const std::vector<std::string>& defaultFamilies);

// The style SubstituteCJKFace reads from the end of the font name: ",Bold",
// ",Italic", ",BoldItalic" (later tests win).
void CJKStyleOfName(std::string_view fontName, bool& bold, bool& italic);

// The Adobe-Identity rule's renaming of CourierStd names (and, on the
// TrueType path, DFKaiShu once its subset prefix is removed); the name
// itself otherwise.
std::string AdobeIdentityFontName(const std::string& fontName, bool trueTypePath);

}  // namespace quarvel::pdf::fonts
