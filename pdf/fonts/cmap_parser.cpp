// TMarrickPDFLibraryCMapParser: CMap text to a TMarrickPDFLibraryCMap
// (tokens, then the parse).
//
// Where the text is damaged the parse keeps going and stays bounded:
// - comments are skipped, so they cannot shift the tokens of an entry;
// - the keywords (begin.../end... blocks, endcmap, usecmap) are recognised
//   even inside a block whose count is not used up, so an overstated count
//   cannot swallow the rest of the CMap;
// - a bfrange array ends at "]", at a keyword or at the end of the text, and
//   maps at most limits::kMaxCMapArrayCodes codes;
// - counts and entries are bounded by limits::kMaxCMapEntries.
#include <algorithm>
#include <limits>

#include "base/limits.h"
#include "pdf/fonts/cmap.h"

namespace quarvel::pdf::fonts {

namespace {

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// The token reader of "Tokens", with comments skipped and one token that
// can be given back.
class TCMapTokens {
 public:
  explicit TCMapTokens(std::string_view text) : FText(text) {}

  // The next token; empty at the end of the text.
  std::string_view Next() {
    if (!FPending.empty()) {
      std::string_view t = FPending;
      FPending = {};
      return t;
    }
    for (;;) {
      while (FPos < FText.size() && IsWhite(FText[FPos])) ++FPos;
      if (FPos >= FText.size()) return {};
      if (FText[FPos] != '%') break;
      while (FPos < FText.size() && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
    }
    const size_t start = FPos;
    const char c = FText[FPos];
    if (c == '[' || c == ']') {
      ++FPos;
    } else if (c == '<') {
      const bool dict = FPos + 1 < FText.size() && FText[FPos + 1] == '<';
      const size_t close = FText.find('>', FPos + 1);
      if (close == std::string_view::npos) {
        FPos = FText.size();
      } else {
        FPos = std::min(FText.size(), close + (dict ? 2 : 1));
      }
    } else {
      while (FPos < FText.size()) {
        const char d = FText[FPos];
        if (IsWhite(d) || d == '%' || d == '[' || d == ']') break;
        ++FPos;
      }
    }
    return FText.substr(start, FPos - start);
  }

  void GiveBack(std::string_view token) { FPending = token; }

 private:
  std::string_view FText;
  size_t FPos = 0;
  std::string_view FPending;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexToken(std::string_view t) { return t.size() >= 2 && t.front() == '<' && t.back() == '>'; }

// A number of an entry: hex digits between "<" and ">", else a decimal
// integer; read as a non-negative 64-bit value, kept as 32 bits. False when
// it is empty, negative, does not parse or passes 63 bits.
bool ParseNumber(std::string_view t, uint32_t& value) {
  constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t v = 0;
  if (IsHexToken(t)) {
    const std::string_view digits = t.substr(1, t.size() - 2);
    if (digits.empty()) return false;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0 || v > (kMax >> 4)) return false;
      v = (v << 4) | uint64_t(d);
    }
  } else {
    if (t.empty()) return false;
    for (char c : t) {
      if (c < '0' || c > '9') return false;
      const uint64_t d = uint64_t(c - '0');
      if (v > (kMax - d) / 10) return false;
      v = v * 10 + d;
    }
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// A bf destination: "<...>" gives one unit per four hex digits (a group that
// does not parse invalidates it; fewer than four digits left give no unit),
// anything else is one unit read as a decimal number. Four units are kept.
bool ParseDestination(std::string_view t, std::array<uint16_t, 4>& units) {
  units.fill(0);
  if (!IsHexToken(t)) {
    uint32_t v = 0;
    if (!ParseNumber(t, v)) return false;
    units[0] = static_cast<uint16_t>(v);
    return true;
  }
  const std::string_view digits = t.substr(1, t.size() - 2);
  size_t unit = 0;
  for (size_t i = 0; i + 4 <= digits.size(); i += 4, ++unit) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int d = HexDigit(digits[i + k]);
      if (d < 0) return false;
      v = (v << 4) | uint32_t(d);
    }
    if (unit < units.size()) units[unit] = static_cast<uint16_t>(v);
  }
  return true;
}

// A count before a begin keyword: a decimal integer, 0 when it is not one,
// at most the number of entries a CMap may hold.
size_t ParseCount(std::string_view t) {
  if (t.empty()) return 0;
  size_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + size_t(c - '0');
    if (v > limits::kMaxCMapEntries) v = limits::kMaxCMapEntries;
  }
  return v;
}

// A one-byte source code is written "<" + two hex digits + ">".
bool IsOneByteSource(std::string_view t) { return t.size() == 4 && t.front() == '<'; }

enum class TBlock { None, Codespace, BFChar, BFRange, CIDChar, CIDRange };

TBlock BeginKeyword(std::string_view t) {
  if (t == "begincodespacerange") return TBlock::Codespace;
  if (t == "beginbfchar") return TBlock::BFChar;
  if (t == "beginbfrange") return TBlock::BFRange;
  if (t == "begincidchar") return TBlock::CIDChar;
  if (t == "begincidrange") return TBlock::CIDRange;
  return TBlock::None;
}

bool IsEndKeyword(std::string_view t) {
  return t == "endcodespacerange" || t == "endbfchar" || t == "endbfrange" || t == "endcidchar" ||
         t == "endcidrange";
}

// Tokens the parser acts on wherever they stand.
bool IsKeyword(std::string_view t) {
  return BeginKeyword(t) != TBlock::None || IsEndKeyword(t) || t == "endcmap" || t == "begincmap" ||
         t == "usecmap" || t == "/CMapType";
}

}  // namespace

// The parse state of one CMap text.
class TCMapParse {
 public:
  TCMapParse(std::string_view text, TMarrickPDFLibraryCMap& cmap) : FTokens(text), FCMap(cmap) {}

  void Run() {
    for (;;) {
      const std::string_view t = FTokens.Next();
      if (t.empty() || t == "endcmap") return;
      if (t == "/CMapType") {
        Push(t);
        const std::string_view kind = FTokens.Next();
        if (kind.empty() || kind == "endcmap") return;
        if (kind == "0" || kind == "1") {
          FCMap.FCMapType = cmapGIDToCID;
        } else if (kind == "2") {
          FCMap.FCMapType = cmapToUnicode;
        }
        Push(kind);
        continue;
      }
      if (t == "usecmap") {
        FCMap.FUseCMapName = FT1.empty() ? std::string() : std::string(FT1.substr(1));
      } else if (t == "begincmap") {
        FInCMap = true;
        FBlock = TBlock::None;
        FCount = 0;
      } else if (FInCMap && BeginKeyword(t) != TBlock::None) {
        FBlock = BeginKeyword(t);
        FCount = ParseCount(FT1);
        FPosition = 0;
      } else if (FInCMap && IsEndKeyword(t)) {
        FBlock = TBlock::None;
        FCount = 0;
      } else if (FBlock != TBlock::None && FCount > 0) {
        Entry(t);
      }
      Push(t);
    }
  }

 private:
  void Push(std::string_view t) {
    FT2 = FT1;
    FT1 = t;
  }

  void EntryDone() {
    --FCount;
    FPosition = 0;
  }

  // One token inside a block whose count is not used up (T is the token,
  // FT1 and FT2 the ones before it).
  void Entry(std::string_view t) {
    ++FPosition;
    switch (FBlock) {
      case TBlock::Codespace:
        if (FPosition == 2) {
          Codespace(FT1, t);
          EntryDone();
        }
        break;
      case TBlock::BFChar:
        if (FPosition == 2) {
          BF(FT1, FT1, t);
          EntryDone();
        }
        break;
      case TBlock::CIDChar:
        if (FPosition == 2) {
          CID(FT1, FT1, t);
          EntryDone();
        }
        break;
      case TBlock::BFRange:
        if (FPosition == 3) {
          if (t == "[") {
            BFArray(FT2, FT1);
          } else {
            BF(FT2, FT1, t);
          }
          EntryDone();
        }
        break;
      case TBlock::CIDRange:
        if (FPosition == 3) {
          if (t == "[") {
            FCount = 0;  // the rest of the block is ignored
            FPosition = 0;
          } else {
            CID(FT2, FT1, t);
            EntryDone();
          }
        }
        break;
      case TBlock::None:
        break;
    }
  }

  void Codespace(std::string_view s, std::string_view e) {
    uint32_t start = 0, end = 0;
    if (!ParseNumber(s, start) || !ParseNumber(e, end)) return;
    const bool first = FCMap.FCodespaceRanges.empty();
    if (!FCMap.AddCodespaceRange(start, end, static_cast<int32_t>(s.size() >= 2 ? (s.size() - 2) / 2 : 0))) return;
    if (first) FCMap.FFirstCodespaceDigits = IsHexToken(s) ? static_cast<int32_t>(s.size() - 2) : 0;
  }

  bool Sources(std::string_view s, std::string_view e, uint32_t& start, uint32_t& end) {
    return s.size() == e.size() && ParseNumber(s, start) && ParseNumber(e, end);
  }

  void BF(std::string_view s, std::string_view e, std::string_view d) {
    uint32_t start = 0, end = 0;
    std::array<uint16_t, 4> units{};
    if (!Sources(s, e, start, end) || !ParseDestination(d, units)) return;
    if (FCMap.AddBFRange(start, end, units) && IsOneByteSource(s)) FCMap.FSingleByteCMap = true;
  }

  void CID(std::string_view s, std::string_view e, std::string_view c) {
    uint32_t start = 0, end = 0, cid = 0;
    if (!Sources(s, e, start, end) || !ParseNumber(c, cid)) return;
    if (FCMap.AddCIDRange(start, end, static_cast<uint16_t>(cid)) && IsOneByteSource(s)) FCMap.FSingleByteCMap = true;
  }

  // "<start> <end> [d0 d1 ...]": one bf entry per code with the next
  // destination. The array ends at "]", at a keyword (given back to the
  // main loop) or at the end of the text; at most kMaxCMapArrayCodes codes
  // take a destination, the rest of a longer array is skipped.
  void BFArray(std::string_view s, std::string_view e) {
    uint32_t start = 0, end = 0;
    const bool codes = ParseNumber(s, start) && ParseNumber(e, end);
    uint64_t code = start;
    const uint64_t last = codes ? std::min<uint64_t>(end, uint64_t(start) + limits::kMaxCMapArrayCodes - 1) : 0;
    for (;;) {
      const std::string_view t = FTokens.Next();
      if (t.empty() || t == "]") return;
      if (IsKeyword(t)) {
        FTokens.GiveBack(t);
        return;
      }
      if (!codes || code > last) continue;  // skipped through "]"
      std::array<uint16_t, 4> units{};
      if (ParseDestination(t, units)) {
        FCMap.AddBFRange(static_cast<uint32_t>(code), static_cast<uint32_t>(code), units);
      }
      ++code;
    }
  }

  TCMapTokens FTokens;
  TMarrickPDFLibraryCMap& FCMap;
  std::string_view FT1, FT2;
  bool FInCMap = false;
  TBlock FBlock = TBlock::None;
  size_t FCount = 0;
  int FPosition = 0;
};

std::unique_ptr<TMarrickPDFLibraryCMap> TMarrickPDFLibraryCMapParser::ParseCMap(std::string_view text) {
  auto cmap = std::make_unique<TMarrickPDFLibraryCMap>();
  TCMapParse(text, *cmap).Run();
  return cmap;
}

}  // namespace quarvel::pdf::fonts
