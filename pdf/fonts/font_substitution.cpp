// Substitution of non-embedded fonts: FontMatchSystemName, the CJK name
// tables, CJKCharsetForCMap and the family choice of SubstituteCJKFace.
#include "pdf/fonts/font_substitution.h"

#include <algorithm>
#include <array>

#include "pdf/fonts/font_tables.h"
#include "platform/fonts/installed_fonts.h"

namespace quarvel::pdf::fonts {

namespace {

// The size test must come first: with a shorter s the unsigned subtraction would wrap and substr
// would throw. StartsWith needs no such test, because substr cuts its count to what is there.
bool EndsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }
bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // searched text, as ",Bold" does for ",Bold,Bold", cannot loop forever.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// Lets a font name written without spaces meet an installed family written with them: "Courier
// New" becomes "CourierNew".
std::string Squeezed(std::string_view family) {
  std::string out;
  for (const char c : family) {
    if (c != ' ' && c != '-') out += c;
  }
  return out;
}

// The comparison is exact, byte for byte, so case, spaces and the encoding of a native name all
// count.
bool Installed(const std::vector<std::string>& families, std::string_view name) {
  return std::find(families.begin(), families.end(), name) != families.end();
}

// A native face name in its two spellings: code page 932 (as the name tables
// compare them, and as older files write them) and UTF-8.
struct TNativeName {
  std::string_view Cp932;
  std::string_view Utf8;
};
constexpr TNativeName kMSPMincho{"\x82\x6C\x82\x72\x82\x6F\x96\xBE\x92\xA9", "ＭＳＰ明朝"};
constexpr TNativeName kMSMincho{"\x82\x6C\x82\x72\x96\xBE\x92\xA9", "ＭＳ明朝"};
constexpr TNativeName kMSPGothic{"\x82\x6C\x82\x72\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "ＭＳＰゴシック"};
constexpr TNativeName kMSGothic{"\x82\x6C\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4E", "ＭＳゴシック"};
// The space is part of the name. Both the prefix test and the installed test compare bytes without
// dropping spaces, so the spaced forms need entries of their own.
constexpr TNativeName kMSPMinchoSpaced{"\x82\x6C\x82\x72\x82\x6F\x20\x96\xBE\x92\xA9", "ＭＳＰ 明朝"};
constexpr TNativeName kMSMinchoSpaced{"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "ＭＳ 明朝"};
constexpr TNativeName kMSPGothicSpaced{"\x82\x6C\x82\x72\x82\x6F\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
                                       "ＭＳＰ ゴシック"};
constexpr TNativeName kMSGothicSpaced{"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "ＭＳ ゴシック"};
constexpr TNativeName kMingLiu{"\x8D\xD7\x96\xBE\xE9\x93", "細明體"};
constexpr TNativeName kPMingLiu{"\x90\x56\x8D\xD7\x96\xBE\xE9\x93", "新細明體"};
constexpr TNativeName kDFKai{"\x95\x57\x9E\xB2\xE9\x93", "標楷體"};
constexpr TNativeName kSimSun{"\x91\x76\xE9\x93", "宋體"};
constexpr TNativeName kNSimSun{"\x90\x56\x91\x76\xE9\x93", "新宋體"};

// A row of a CJK face table: prefixes of the BaseFont and the face.
struct TCJKRow {
  std::vector<std::string_view> Prefixes;
  std::string_view Face;
  int32_t Charset = -1;
  bool MinchoWhenFlags14 = false;  // "MS PMincho" when (Flags & 14) = 14
};

// The views point into string literals, so they stay valid after the list passed in is gone.
std::vector<std::string_view> Spellings(std::initializer_list<TNativeName> names) {
  std::vector<std::string_view> out;
  for (const TNativeName& n : names) {
    out.push_back(n.Cp932);
    out.push_back(n.Utf8);
  }
  return out;
}

const std::vector<TCJKRow>& TrueTypeRows() {
  // Rows are tried from top to bottom and the first matching prefix ends the search. A longer
  // prefix that needs a different face must therefore stand above a shorter one that covers it.
  static const std::vector<TCJKRow> rows = {
      {{"HGPGothicE"}, "MS PGothic"},
      {{"HGPSoeiKakugothicUB", "HGSSoeiKakugothicUB"}, "MS PGothic", -1, true},
      {{"HGSSoeiKakupoptai"}, "MS PGothic"},
      {{"SimSun", "HYSMyeongJo"}, "SimSun"},
      {{"HGPSoeiKakupoptai"}, "MS PMincho"},
      {{"YentiEGP-Medium-SJIS"}, "MS PGothic"},
      {{"HGPSoeiPresenceEB"}, "MS PMincho"},
      {{"MS-Mincho"}, "MS Mincho", 128},
      {{"MS-PGothic"}, "MS PGothic"},
      {{"MS-Gothic", "Century"}, "MS Gothic"},
      {Spellings({kMSPMincho}), "MS PMincho"},
      {Spellings({kMSMincho}), "MS Mincho"},
      {Spellings({kMSPGothic}), "MS PGothic"},
      {Spellings({kMSGothic}), "MS Gothic"},
      {Spellings({kMSPMinchoSpaced}), "MS PMincho"},
      {Spellings({kMSMinchoSpaced}), "MS Mincho"},
      {Spellings({kMSPGothicSpaced}), "MS PGothic"},
      {Spellings({kMSGothicSpaced}), "MS Gothic"},
      {{"Meiryo"}, "MS PGothic"},
      {Spellings({kMingLiu}), "MingLiu"},
      {Spellings({kPMingLiu}), "PMingLiu"},
      {Spellings({kDFKai}), "DFKai-SB"},
      {Spellings({kSimSun}), "SimSun"},
      {Spellings({kNSimSun}), "NSimSun"},
      {{"RodinPlus-DB", "MatissePlus-DB", "MatissePlus-M", "MatissePlus-B"}, "MS PGothic"},
      {{"HGMaruGothicMPRO"}, "MS PMincho"},
      {{"DFKaiShu-SB-Estd-BF"}, "DFKai-SB"},
      {{"PMingLiU"}, "PMingLiU"},
  };
  return rows;
}

const std::vector<TCJKRow>& Type1Rows() {
  static const std::vector<TCJKRow> rows = {
      {{"HeiseiKakuGo-W5"}, "MS Gothic"},
      {{"HYGoThic"}, "Dotum"},
      {{"STSongStd-Light-Acro", "AdobeMingStd-Light", "Ryumin-Light", "MatissePlus-B"}, "MS Mincho"},
      {{"AdobeSongStd-Light", "KozMinPr6N", "MatissePlus-DB", "MatissePlus-M"}, "MS PMincho"},
      {{"KozGoPr6N", "GothicBBB", "RodinPlus-DB"}, "MS PGothic"},
  };
  return rows;
}

// Only bytes 0, 1 and 3 are read. For example 2, 11, any, 9 gives "MS PGothic", while 2, 11, any,
// 5 matches no inner test and falls through to the final "MS Mincho", as does a string under four
// bytes.
std::string PanoseFace(std::string_view panose) {
  if (panose.size() < 4) return "MS Mincho";
  const auto b0 = static_cast<uint8_t>(panose[0]);
  const auto b1 = static_cast<uint8_t>(panose[1]);
  const auto b3 = static_cast<uint8_t>(panose[3]);
  if (b0 == 2 && b1 == 11) {
    if (b3 == 9) return "MS PGothic";
    if (b3 == 0) return "MS Gothic";
  } else if (b0 == 2 && b1 == 2) {
    if (b3 == 9) return "MS PMincho";
    if (b3 == 0) return "MS Mincho";
  }
  return "MS Mincho";
}

// The last resort of CJKFaceForBaseFont. Serif is tested before symbolic and symbolic before
// script, so the first bit set in that order decides. The two paths answer differently: flags 4
// give "MS PGothic" on the TrueType path and "MS Gothic" on the other.
std::string FlagsFace(std::string_view baseFont, bool trueTypePath, int32_t flags) {
  const bool fixed = (flags & kFlagFixedPitch) != 0;
  const bool serif = (flags & kFlagSerif) != 0;
  const bool symbolic = (flags & kFlagSymbolic) != 0;
  const bool script = (flags & kFlagScript) != 0;
  if (trueTypePath) {
    if (fixed) {
      if (serif) return "MS Mincho";
      if (symbolic) return "MS Gothic";
      return "MS Mincho";  // Script, and the rest
    }
    if ((flags & 14) == 14) return "MS PMincho";
    if (serif) return "MS PMincho";
    if (symbolic) return "MS PGothic";
    if (script) return "MS PMincho";
    // With none of the tested bits set, the font's own name is the answer, so ChooseCJKFamily then
    // looks for a family of that very name.
    return std::string(baseFont);
  }
  if (fixed) {
    if (serif) return "MS PMincho";
    if (symbolic) return "MS PGothic";
    if (script) return "MS PMincho";
    return "MS Mincho";
  }
  if (serif) return "MS Mincho";
  if (symbolic) return "MS Gothic";
  return "MS Mincho";  // Script, and the rest
}

// Step 6 of FontMatchSystemName: a family whose (squeezed) name is name
// + suffix or name itself.
bool MatchFamily(const std::vector<std::string>& families, const std::string& name, TSystemFace& face) {
  // The loops below compare first characters as a cheap filter before building squeezed copies,
  // which needs a name that has one.
  if (name.empty()) return false;
  const bool styled = face.Bold || face.Italic;
  // A family that carries the style in its own name is preferred: "Foo" with Bold set takes "Foo
  // Bold" before plain "Foo". The style flags stay set either way. With both flags set, the first
  // family matching either form is taken.
  if (styled) {
    for (const std::string& family : families) {
      if (family.empty() || family[0] != name[0]) continue;
      const std::string s = Squeezed(family);
      if ((face.Bold && s == name + "Bold") || (face.Italic && s == name + "Italic")) {
        face.Family = family;
        return true;
      }
    }
  }
  for (const std::string& family : families) {
    if (family.empty() || family[0] != name[0]) continue;
    if (family == name || Squeezed(family) == name) {
      face.Family = family;
      return true;
    }
    // Here the style is still inside the name: "FooItalic" finds the family "Foo" and the style
    // moves to the Italic flag. List order decides between this and the exact test above, since
    // the first family to pass either one is returned.
    if (family + "Italic" == name) {
      face.Family = family;
      face.Italic = true;
      return true;
    }
  }
  // Tried only after the full name has failed, so a family really named with "Regular" is found
  // first. Otherwise "FooRegular" is looked up again as "Foo".
  if (EndsWith(name, "Regular")) {
    const std::string cut = name.substr(0, name.size() - 7);
    if (cut.empty()) return false;
    for (const std::string& family : families) {
      if (family.empty() || family[0] != cut[0]) continue;
      if (family == cut || Squeezed(family) == cut) {
        face.Family = family;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TSystemFace FontMatchSystemName(std::string_view fontName, int32_t flags, const std::vector<std::string>& families) {
  // 1. Normalise.
  std::string name(fontName);
  // The trailing "MT" has to go before step 4, which looks for styles at the very end:
  // "Arial-BoldMT" becomes "Arial-Bold".
  if (EndsWith(name, "MT")) name.resize(name.size() - 2);
  if (const size_t at = name.find("MT-"); at != std::string::npos) name.erase(at, 3);
  // Stricter than IsSubsetName: the six characters before the plus must be capital letters. The
  // tag is removed before the table lookup, which goes by the whole name.
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
    name.erase(0, 7);
  }
  // 2. The standard-14 table.
  if (const int32_t row = FindStandardFontRow(name); row != 0) name = std::string(StandardFontRow(row).SystemName);
  // 3. A subset tag of another form.
  if (const size_t plus = name.find('+'); plus != std::string::npos) name.resize(plus);
  // 4. Style suffixes.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kSuffixes = {{
      {"-Bold", ",Bold"},
      {"-Medium", ",Bold"},
      {"-Italic", ",Italic"},
      {"-It", ",Italic"},
      {"-Oblique", ",Italic"},
      {"-BoldItalic", ",BoldItalic"},
      {"-BoldOblique", ",BoldItalic"},
  }};
  // The suffix is tested at the end, but every occurrence is then replaced. "Foo-BoldItalic" does
  // not end with "-Italic", so it reaches its own row intact and becomes "Foo,BoldItalic".
  for (const auto& [suffix, replacement] : kSuffixes) {
    if (EndsWith(name, suffix)) ReplaceAll(name, suffix, replacement);
  }
  // "Foo,Bold-Bold" has just become "Foo,Bold,Bold". Step 5 strips one ",Bold", so a second would
  // stay in the family name and spoil the match.
  ReplaceAll(name, ",Bold,Bold", ",Bold");
  // Hyphens can go only now, because step 4 recognises the suffixes by them. Step 6 compares with
  // squeezed families, which have none.
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  // 5. Style.
  TSystemFace face;
  // The name keeps only the family part and the style moves to the flags: "Foo,BoldItalic" fails
  // the first two tests, as neither ",Bold" nor ",Italic" ends it, and the third leaves "Foo" with
  // both flags set.
  if (EndsWith(name, ",Bold")) {
    name.resize(name.size() - 5);
    face.Bold = true;
  }
  if (EndsWith(name, ",Italic")) {
    name.resize(name.size() - 7);
    face.Italic = true;
  }
  if (EndsWith(name, ",BoldItalic")) {
    name.resize(name.size() - 11);
    face.Bold = face.Italic = true;
  }
  // 6. The installed families.
  if (MatchFamily(families, name, face)) return face;
  // 7. By the flags; the style of step 5 does not apply.
  face = {};
  // Later tests win, so flags 3 (fixed pitch and serif) give "Times New Roman". Bold stays false,
  // and the family is never empty.
  face.Family = "Arial";
  if ((flags & kFlagFixedPitch) != 0) face.Family = "Courier New";
  if ((flags & kFlagSerif) != 0) face.Family = "Times New Roman";
  face.Italic = (flags & kFlagItalic) != 0;
  return face;
}

TSystemFace FontMatchSystemName(std::string_view name, int32_t flags) {
  return FontMatchSystemName(name, flags, platform::fonts::InstalledFamilies(platform::fonts::csDefault));
}

TCJKFaceChoice CJKFaceForBaseFont(std::string_view baseFont, bool trueTypePath, int32_t flags,
                                  std::string_view panose) {
  // The name is compared as given, so one that still has a subset tag matches no row and goes on
  // to the Panose or flags rule.
  for (const TCJKRow& row : trueTypePath ? TrueTypeRows() : Type1Rows()) {
    for (const std::string_view prefix : row.Prefixes) {
      if (!StartsWith(baseFont, prefix)) continue;
      TCJKFaceChoice choice{std::string(row.Face), row.Charset};
      // All three bits must be set: flags 14 turn "HGPSoeiKakugothicUB" into "MS PMincho", while
      // flags 6 leave it at "MS PGothic".
      if (row.MinchoWhenFlags14 && (flags & 14) == 14) choice.Face = "MS PMincho";
      return choice;
    }
  }
  if (!panose.empty()) return {PanoseFace(panose), -1};
  return {FlagsFace(baseFont, trueTypePath, flags), -1};
}

TCJKCharset CJKCharsetForCMap(std::string_view cmapName, std::string_view cidSystemInfo) {
  static constexpr std::string_view kJapanese =
      "*H*V*78-H*78-V*EUC-H*EUC-V*78-EUC-H*78-EUC-V*Ext-H*Ext-V*NWP-H*NWP-V*Add-H*Add-V*Hankaku*Hiragana*"
      "Katakana*Roman*WP-Symbol*";
  // The stars make the list test a whole-name test: "H" is looked up as "*H*". Without them a
  // fragment such as "EUC" would count as Japanese.
  std::string starred(1, '*');
  starred += cmapName;
  starred += '*';
  if (Contains(cmapName, "JIS") || Contains(cmapName, "RKSJ") || Contains(kJapanese, starred)) {
    return {128, 932};
  }
  // These tests are case-sensitive substring tests, tried in order. "HKscs-B5-H" does not contain
  // "KSC", so it passes the Korean test and gets 136 from "B5".
  if (Contains(cmapName, "GB")) return {134, 936};
  if (Contains(cmapName, "KSC") || Contains(cmapName, "UniKS")) return {129, 949};
  if (Contains(cmapName, "B5") || Contains(cmapName, "CNS")) return {136, 950};
  // An Identity name says nothing about the language, so the character collection decides. A
  // collection outside these four, such as "Adobe-Identity-0", ends at {0, 0}.
  if (StartsWith(cmapName, "Identity-")) {
    if (StartsWith(cidSystemInfo, "Adobe-Japan1-")) return {128, 932};
    if (StartsWith(cidSystemInfo, "Adobe-GB1-")) return {134, 936};
    if (StartsWith(cidSystemInfo, "Adobe-Korea1-")) return {129, 949};
    if (StartsWith(cidSystemInfo, "Adobe-CNS1-")) return {136, 950};
  }
  return {0, 0};
}

std::string ChooseCJKFamily(std::string_view face, std::string_view fontName, int32_t flags,
                            const std::vector<std::string>& charsetFamilies,
                            const std::vector<std::string>& defaultFamilies) {
  if (Installed(charsetFamilies, face)) return std::string(face);
  struct TNative {
    std::string_view Latin;
    TNativeName Name;
    // Null for the faces that have no spaced spelling; the search skips it.
    const TNativeName* Spaced;
  };
  static constexpr std::array<TNative, 9> kNatives = {{
      {"MS Mincho", kMSMincho, &kMSMinchoSpaced},
      {"MS PMincho", kMSPMincho, &kMSPMinchoSpaced},
      {"MS Gothic", kMSGothic, &kMSGothicSpaced},
      {"MS PGothic", kMSPGothic, &kMSPGothicSpaced},
      {"MingLiu", kMingLiu, nullptr},
      {"PMingLiu", kPMingLiu, nullptr},
      {"DFKai-SB", kDFKai, nullptr},
      {"SimSun", kSimSun, nullptr},
      {"NSimSun", kNSimSun, nullptr},
  }};
  for (const TNative& native : kNatives) {
    // A prefix test, because the face may be a raw BaseFont handed through by FlagsFace:
    // "NSimSun,Bold" still reaches the native names of "NSimSun".
    if (!StartsWith(face, native.Latin)) continue;
    for (const TNativeName* name : {&native.Name, native.Spaced}) {
      if (name == nullptr) continue;
      for (const std::string_view spelling : {name->Cp932, name->Utf8}) {
        // The spelling that was found is returned in its own encoding, so the result may be code
        // page 932 bytes rather than UTF-8.
        if (Installed(charsetFamilies, spelling)) return std::string(spelling);
      }
    }
    break;
  }
  // Only the family is taken from the match; its Bold and Italic are dropped.
  if (!charsetFamilies.empty()) return FontMatchSystemName(fontName, flags, defaultFamilies).Family;
  return std::string(face);
}

void CJKStyleOfName(std::string_view fontName, bool& bold, bool& italic) {
  // A matching suffix sets both flags, overriding what the caller passed in; a name without one
  // leaves both as they were.
  if (EndsWith(fontName, ",Bold")) {
    bold = true;
    italic = false;
  }
  if (EndsWith(fontName, ",Italic")) {
    bold = false;
    italic = true;
  }
  if (EndsWith(fontName, ",BoldItalic")) bold = italic = true;
}

std::string AdobeIdentityFontName(const std::string& fontName, bool trueTypePath) {
  // These are whole-name tests, so a tagged "ABCDEF+CourierStd" is not renamed. The results use
  // the comma form of style that CJKStyleOfName and step 5 of FontMatchSystemName read.
  if (fontName == "CourierStd-Bold") return "Courier,Bold";
  if (fontName == "CourierStd-BoldOblique") return "Courier,BoldItalic";
  if (fontName == "CourierStd-Oblique") return "Courier,Italic";
  if (fontName == "CourierStd") return "Courier";
  if (trueTypePath) {
    // The tag is dropped only for the test: "ABCDEF+DFKaiShu-SB" gives "DFKai-SB", but a name that
    // does not match is returned with its tag.
    const std::string_view bare =
        fontName.size() > 7 && fontName[6] == '+' ? std::string_view(fontName).substr(7) : std::string_view(fontName);
    if (StartsWith(bare, "DFKaiShu")) return "DFKai-SB";
  }
  return fontName;
}

}  // namespace quarvel::pdf::fonts
