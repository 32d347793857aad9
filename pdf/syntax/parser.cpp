/*
 * Turns PDF syntax bytes into objects created by a TPDFStructure. DecodeWithLength builds a
 * TPDFParser, skips leading white space and hands over to ParseObject, which picks a reader by the
 * first byte; arrays and dictionaries call it again with a greater depth. All readers share the
 * cursor FPos and move it past what they consumed. A nullptr means that no object starts here: it
 * ends the enclosing container, which keeps what it has read so far. Children are gathered on two
 * stacks, FItems and FEntries, lent by the factory for the parser's lifetime.
 */
#include "pdf/syntax/parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <unordered_map>

#include "pdf/syntax/char_class.h"
#include "base/limits.h"
#include "pdf/syntax/string_tokens.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

using chars::IsDigit;

// Dictionaries up to this size find duplicate keys by a linear scan; larger
// ones (only hostile files have them) switch to a hash index so that
// parsing stays linear.
constexpr size_t kLinearKeySearch = 32;

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// The digits-and-point part of a decimal fraction: leading spaces and any
// number of "-" are skipped (one or more makes it negative); the part ends
// at the first byte that is neither a digit nor the first ".".
TBytesView DecimalDigits(TBytesView s, bool& negative) {
  // For "  -12.5.7" this sets negative and returns "12.5": the second point ends the part. The
  // result is a view into s and may be empty.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  negative = false;
  while (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  const size_t start = i;
  bool dot = false;
  while (i < s.size() && (IsDigit(s[i]) || (s[i] == '.' && !dot))) {
    dot |= s[i] == '.';
    ++i;
  }
  return s.substr(start, i - start);
}

// Correctly rounded value of digits[.digits] (optionally with an exponent
// suffix); anything unreadable or out of range is 0.
double ReadDouble(TBytesView text) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // from_chars reports out of range for both overflow and underflow, so "2e401" comes back as 0,
  // not as infinity.
  return r.ec == std::errc{} ? FiniteOrZero(v) : 0.0;
}

// A whole 64-bit integer with an optional sign, or nothing.
std::optional<int64_t> ReadInt64(TBytesView s) {
  // from_chars accepts a leading "-" but not a "+", so the plus has to go first.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Unlike ReadDouble, this rejects trailing bytes: "5x" gives nothing rather than 5.
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}


}  // namespace

TBytes DecodeNameEscapes(TBytesView raw) {
  TBytes out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // Only "#" with two hex digits behind it is an escape: "#41" becomes 4 * 16 + 1 = 65, the
    // letter A. In "A#4" or "A#zz" the "#" is kept as an ordinary byte.
    if (raw[i] == '#' && i + 2 < raw.size() && chars::IsHexDigit(raw[i + 1]) &&
        chars::IsHexDigit(raw[i + 2])) {
      out += static_cast<char>(chars::HexValue(raw[i + 1]) * 16 + chars::HexValue(raw[i + 2]));
      i += 2;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// Takes one of three paths: short integers, decimals, and numbers with an "E" exponent. Unreadable
// text gives 0 on each of them, so a caller can't tell it from a written zero.
double ParsePDFNumberToken(TBytesView token) {
  const size_t e = token.find('E');
  if (e == TBytesView::npos) {
    // At most eight characters without a point hold at most 99999999, which fits int32_t, so the
    // common small integers avoid floating-point parsing.
    if (token.size() < 9 && token.find('.') == TBytesView::npos) {
      bool negative = !token.empty() && token[0] == '-';
      if (negative) token.remove_prefix(1);
      int32_t v = 0;
      const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
      if (r.ec != std::errc{} || r.ptr != token.data() + token.size()) return 0;
      return negative ? -double(v) : double(v);
    }
    bool negative = false;
    const double v = ReadDouble(DecimalDigits(token, negative));
    return negative ? -v : v;
  }
  bool negative = false;
  const TBytesView mantissa = DecimalDigits(token.substr(0, e), negative);
  // An exponent that is not a whole 64-bit integer counts as 0, which leaves the mantissa's own
  // value.
  int64_t exponent = ReadInt64(token.substr(e + 1)).value_or(0);
  // Past this the value over- or underflows whatever the mantissa's digits,
  // so the exponent text need not be taken literally.
  const auto bound = static_cast<int64_t>(mantissa.size()) + 400;
  // For "2E9999" the mantissa has one character, the bound is 401 and the text becomes "2e401",
  // which ReadDouble turns into 0. "1.5E3" is untouched by the clamp and gives 1500.
  exponent = std::clamp(exponent, -bound, bound);
  TBytes text(mantissa);
  char buf[24];
  text += 'e';
  text.append(buf, std::to_chars(buf, buf + sizeof buf, exponent).ptr);
  const double v = ReadDouble(text);
  return negative ? -v : v;
}

// The cursor is never moved past the last byte, even when that byte is white space or part of a
// comment. Callers must therefore be ready to find such a byte under FPos.
void TPDFParser::SkipWhiteAndComments() {
  // Without this test, FSize - 1 would wrap around for empty input.
  if (FSize == 0) return;
  const size_t last = FSize - 1;
  for (;;) {
    while (FPos < last && chars::IsWhite(FData[FPos])) ++FPos;
    if (FPos < last && FData[FPos] == '%') {
      while (FPos < last && FData[FPos] != '\n' && FData[FPos] != '\r') ++FPos;
      // The line end that closed the comment is white space for the next round, which also handles
      // several comment lines in a row.
      continue;
    }
    return;
  }
}

// Expects FPos on the first byte of a token, so callers skip white space first. When the result is
// nullptr the cursor has not moved, and a container can check for its closing bracket at that same
// place.
TPDFObject* TPDFParser::ParseObject(int depth) {
  if (FPos >= FSize) return nullptr;
  const size_t remain = FSize - FPos;
  // The outermost object has depth 0, so containers may open at depths 0 to 255, which makes 256
  // levels.
  const bool mayNest = depth < limits::kMaxNestingDepth;
  switch (FData[FPos]) {
    case '<':
      // Four bytes is the size of "<<>>", the smallest complete dictionary.
      if (remain >= 4 && FData[FPos + 1] == '<') {
        if (mayNest) return ParseDictionary(depth);
        LimitHitHere(limits::kMaxNestingDepth);
        return nullptr;
      }
      // ParseHexString subtracts two from the remaining length when the string is unterminated, so
      // it needs at least two bytes here.
      return remain >= 2 ? ParseHexString() : nullptr;
    case '[':
      if (remain >= 2 && !mayNest) LimitHitHere(limits::kMaxNestingDepth);
      return remain >= 2 && mayNest ? ParseArray(depth) : nullptr;
    case 't':
    case 'f':
    case 'n':
      return ParseKeyword();
    case '-':
    case '.':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      return ParseNumberOrReference();
    case '(':
      return remain >= 2 ? ParseLiteralString() : nullptr;
    case '/':
      return remain >= 2 ? ParseName() : nullptr;
    default:
      return nullptr;
  }
}

// Takes over the factory's two stacks so that their capacity is reused from one parse to the next.
// Only a view of source is kept, so its bytes must outlive the parser.
TPDFParser::TPDFParser(TPDFStructure& factory, TBytesView source, size_t position)
    : FFactory(factory),
      FEntries(std::move(factory.FParseEntries)),
      FItems(std::move(factory.FParseItems)),
      FData(source.data()),
      FSize(source.size()),
      FPos(position) {
  // A parse that ended in an exception hands its stacks back without unwinding them to their
  // marks, so leftovers are dropped here.
  FEntries.clear();
  FItems.clear();
}

// Also runs when an exception leaves the parse, so the factory gets the stacks back in that case
// too.
TPDFParser::~TPDFParser() {
  FFactory.FParseEntries = std::move(FEntries);
  FFactory.FParseItems = std::move(FItems);
}

// Expects "<<" at FPos. Damage does not make the result nullptr: the dictionary is returned with
// the complete entries read before it.
TPDFObject* TPDFParser::ParseDictionary(int depth) {
  FPos += 2;
  TPDFDictionary* dict = FFactory.Make<TPDFDictionary>();
  // This dictionary's entries occupy FEntries[mark..]; nested containers
  // use the stack above them and leave it as they found it.
  const size_t mark = FEntries.size();
  // Stays empty until the dictionary outgrows the linear search. The keys are views into name
  // objects, which live as long as the factory keeps them; the values are positions counted from
  // mark, so they survive a reallocation of FEntries.
  std::unordered_map<TBytesView, size_t> index;
  for (;;) {
    SkipWhiteAndComments();
    // Keys are shared names; anything else in a key's place is read as it
    // is and ends the dictionary below.
    TPDFObject* key = FSize - FPos >= 2 && FData[FPos] == '/' ? ParseKeyName() : ParseObject(depth + 1);
    if (key == nullptr) break;  // the value would be nothing at the same place
    SkipWhiteAndComments();
    TPDFObject* value = ParseObject(depth + 1);
    auto* name = PDFCast<TPDFName>(key);
    // A key without a value is dropped: "<< /A 1 /B >>" keeps only /A, and the cursor then stands
    // on ">>", which closes the dictionary normally.
    if (name == nullptr || value == nullptr) break;
    // A repeated key keeps its first position and takes the last value.
    const TBytesView keyText = name->GetValue();
    const size_t count = FEntries.size() - mark;
    size_t found = count;
    if (count <= kLinearKeySearch) {
      for (size_t i = 0; i < count; ++i) {
        if (FEntries[mark + i].Key->GetValue() == keyText) {
          found = i;
          break;
        }
      }
    } else {
      // With 33 entries held, the next key builds the index from all of them; later keys only add
      // to it.
      if (index.empty()) {
        for (size_t i = 0; i < count; ++i) index.emplace(FEntries[mark + i].Key->GetValue(), i);
      }
      if (auto it = index.find(keyText); it != index.end()) found = it->second;
    }
    if (found < count) {
      // "<< /A 1 /B 2 /A 3 >>" yields /A 3 followed by /B 2.
      FEntries[mark + found] = TPDFEntry{name, value};
      if (!index.empty()) index[keyText] = found;
    } else {
      FEntries.push_back(TPDFEntry{name, value});
      // Here found still equals count, which is the position the new entry has just taken.
      if (!index.empty()) index.emplace(keyText, found);
    }
  }
  // Nested containers have already shrunk the stack to their own marks, so everything from mark
  // upward belongs to this dictionary.
  dict->MutableEntries().assign(FEntries.begin() + static_cast<ptrdiff_t>(mark), FEntries.end());
  FEntries.resize(mark);
  if (FPos + 1 < FSize && FData[FPos] == '>' && FData[FPos + 1] == '>') {
    FPos += 2;
  } else {
    WarnHere(diag::TWarningKind::wkSyntaxRepaired);
  }
  return dict;
}

void TPDFParser::WarnHere(diag::TWarningKind kind) {
  if (diag::TDiagnostics* sink = FFactory.Diagnostics()) sink->WarnAt(kind, static_cast<int64_t>(FPos));
}

void TPDFParser::ReportLimit(std::string_view name, size_t position) {
  if (diag::TDiagnostics* sink = FFactory.Diagnostics()) {
    sink->WarnAt(diag::TWarningKind::wkLimitHit, static_cast<int64_t>(position), name);
  }
}

// Counts "R" bytes up to the first "]" or the end of the window. After the first item of "[1 0 R 2
// 0 R 3 0 R]" it finds two more and reserves room for three. This is only a hint: a wrong count
// affects memory use, not the result.
void TPDFParser::ReserveForReferences() {
  const size_t window = std::min(FSize - FPos, limits::kMaxArrayHintScan);
  const char* begin = FData + FPos;
  const auto* close = static_cast<const char*>(std::memchr(begin, ']', window));
  const char* end = close != nullptr ? close : begin + window;
  FItems.reserve(FItems.size() + static_cast<size_t>(std::count(begin, end, 'R')));
}

TPDFObject* TPDFParser::ParseArray(int depth) {
  FPos += 1;
  TPDFArray* array = FFactory.Make<TPDFArray>();
  const size_t mark = FItems.size();
  for (;;) {
    SkipWhiteAndComments();
    TPDFObject* item = ParseObject(depth + 1);
    // Both "]" and an unreadable token end up here; the test after the loop tells them apart. "[1
    // 2 x 3]" gives an array of 1 and 2 and a warning at the x.
    if (item == nullptr) break;
    FItems.push_back(item);
    // Long arrays of references (page lists) get their room at once.
    if (FItems.size() == mark + 1 && item->SpyType() == TPDFIndRef::kSpyType && FPos < FSize && FData[FPos] != ']') {
      ReserveForReferences();
    }
  }
  // Copies only this array's part of the stack; items below mark belong to arrays still being
  // read.
  array->MutableItems().assign(FItems.begin() + static_cast<ptrdiff_t>(mark), FItems.end());
  FItems.resize(mark);
  if (FPos < FSize && FData[FPos] == ']') {
    ++FPos;
  } else {
    WarnHere(diag::TWarningKind::wkSyntaxRepaired);
  }
  return array;
}

TPDFObject* TPDFParser::ParseKeyword() {
  const TBytesView rest(FData + FPos, FSize - FPos);
  auto match = [&](TBytesView word) {
    if (!rest.starts_with(word)) return false;
    // The word must end here: "true]" is a boolean, while "nullify" is no object at all.
    return rest.size() == word.size() || chars::IsWhiteOrDelimiter(rest[word.size()]);
  };
  if (match("true")) {
    FPos += 4;
    return FFactory.Make<TPDFBoolean>(true);
  }
  if (match("false")) {
    FPos += 5;
    return FFactory.Make<TPDFBoolean>(false);
  }
  if (match("null")) {
    FPos += 4;
    return FFactory.Make<TPDFNull>();
  }
  return nullptr;
}

// Reads a number, then looks ahead for a generation and "R". If they don't follow, it goes back
// and returns the number alone.
TPDFObject* TPDFParser::ParseNumberOrReference() {
  const size_t start = FPos;
  size_t i = start + 1;
  bool dot = FData[start] == '.';
  bool sawE = false;
  while (i < FSize) {
    const char c = FData[i];
    if (IsDigit(c)) {
      ++i;
    } else if (c == 'E') {
      sawE = true;
      ++i;
    } else if (c == '.' && !dot) {
      dot = true;
      ++i;
    } else {
      break;
    }
  }
  if (sawE) {
    // The first scan stops at a minus sign, which would cut "1E-5" after the E. Only tokens with
    // an E are scanned again with "-" allowed, so "1-5" still ends after the 1.
    i = start + 1;
    while (i < FSize && (IsDigit(FData[i]) || FData[i] == '.' || FData[i] == '-' || FData[i] == 'E')) ++i;
  }
  const TBytesView token(FData + start, i - start);
  FPos = i;
  const double value = ParsePDFNumberToken(token);
  // A number written with a point can't be an object number, so no lookahead is needed.
  if (token.find('.') != TBytesView::npos) return FFactory.Make<TPDFNumeric>(value);

  // "n g R": a reference when a generation and "R" follow.
  const size_t afterNumber = FPos;
  SkipWhiteAndComments();
  if (FPos < FSize && IsDigit(FData[FPos])) {
    int64_t generation = 0;
    bool genDot = false;
    bool genInRange = true;
    while (FPos < FSize) {
      const char c = FData[FPos];
      if (IsDigit(c)) {
        // Digits stop being added once the limit is passed, so generation can't overflow however
        // long the digit run is; the rest is still consumed.
        if (!genDot && genInRange) {
          generation = generation * 10 + (c - '0');
          genInRange = generation <= limits::kMaxGeneration;
        }
        ++FPos;
      } else if (c == '.' && !genDot) {
        genDot = true;
        ++FPos;
      } else {
        break;
      }
    }
    SkipWhiteAndComments();
    // Checked while still a double, because converting an out-of-range double to int32_t is
    // undefined. 8388607 passes and 8388608 does not.
    const bool numberInRange = value >= 0 && value < double(limits::kMaxObjectNumber) + 1;
    if (FPos < FSize && FData[FPos] == 'R') {
      if (numberInRange && genInRange) {
        ++FPos;
        return FFactory.Make<TPDFIndRef>(static_cast<int32_t>(value), static_cast<int32_t>(generation));
      }
      // Read as two numbers and a stray R.
      if (!genInRange) {
        // Reported at the start of the object number, not at the cursor, which has already moved
        // on to the "R".
        LimitHitAt(limits::kMaxGeneration, start);
      } else if (value > 0) {
        LimitHitAt(limits::kMaxObjectNumber, start);
      }
    }
  }
  // Undoes the lookahead: in "[1 2 3]" the 2 was scanned as a possible generation and must be read
  // again as an item of its own.
  FPos = afterNumber;
  return FFactory.Make<TPDFNumeric>(value);
}

TPDFObject* TPDFParser::ParseLiteralString() {
  // Balanced parentheses belong to the string, so "(a(b)c)" is one string. A counter is enough
  // here, so deep nesting costs no recursion.
  size_t depth = 1;
  size_t i = FPos + 1;
  for (; i < FSize; ++i) {
    const char c = FData[i];
    if (c == '\\') {
      // Skips the escaped byte so that it doesn't count as nesting: in "(a\)b)" the first ")" is
      // content. Other escapes can't change the nesting and are left to DecodeLiteralContent.
      if (i + 1 < FSize && (FData[i + 1] == '(' || FData[i + 1] == ')' || FData[i + 1] == '\\')) ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    }
  }
  if (i >= FSize) return nullptr;  // unterminated: no object
  const TBytesView content(FData + FPos + 1, i - FPos - 1);
  FPos = i + 1;
  return FFactory.Make<TPDFString>(DecodeLiteralContent(content), smLiteral);
}

TPDFObject* TPDFParser::ParseHexString() {
  const char* begin = FData + FPos + 1;
  const auto* close = static_cast<const char*>(std::memchr(begin, '>', FSize - FPos - 1));
  TBytesView content;
  if (close != nullptr) {
    content = TBytesView(begin, static_cast<size_t>(close - begin));
    FPos = static_cast<size_t>(close - FData) + 1;
  } else {
    // Unterminated: up to, not including, the last byte of the source.
    WarnHere(diag::TWarningKind::wkSyntaxRepaired);
    // The warning above is issued before the cursor moves, so it points at the opening "<".
    content = TBytesView(begin, FSize - FPos - 2);
    FPos = FSize;
  }
  return FFactory.Make<TPDFString>(DecodeHexContent(content), smHex);
}

// Expects FPos on "/" and returns the bytes after it undecoded, possibly none. The escaped flag
// lets callers skip decoding for names without a "#".
TBytesView TPDFParser::ScanName(bool& escaped) {
  size_t end = FPos + 1;
  escaped = false;
  for (; end < FSize && !chars::IsWhiteOrDelimiter(FData[end]); ++end) escaped |= FData[end] == '#';
  const TBytesView raw(FData + FPos + 1, end - FPos - 1);
  FPos = end;
  return raw;
}

// Names used as values get an object of their own, neither common nor shared, so SetTo on one
// can't affect a dictionary key.
TPDFObject* TPDFParser::ParseName() {
  bool escaped = false;
  const TBytesView raw = ScanName(escaped);
  TBytes value = escaped ? DecodeNameEscapes(raw) : TBytes(raw);
  return FFactory.Make<TPDFName>(std::move(value), false, false);
}

// The lookup uses decoded bytes, so "/A#42" and "/AB" ask the factory for the same key.
TPDFName* TPDFParser::ParseKeyName() {
  bool escaped = false;
  const TBytesView raw = ScanName(escaped);
  if (!escaped) return FFactory.KeyName(raw);
  return FFactory.KeyName(DecodeNameEscapes(raw));
}

TPDFObject* TPDFStructure::Decode(TBytesView source) {
  size_t length = 0;
  return DecodeWithLength(source, length, 0);
}

// Returns a null object, not nullptr, when nothing can be read. objectLength counts from startPos
// and includes skipped white space and comments: "  42 " read from 0 gives 4. It is 0 when
// startPos is at or beyond the end.
TPDFObject* TPDFStructure::DecodeWithLength(TBytesView source, size_t& objectLength, size_t startPos) {
  objectLength = 0;
  if (startPos < source.size()) {
    try {
      TPDFParser parser(*this, source, startPos);
      parser.SkipWhiteAndComments();
      TPDFObject* obj = parser.ParseObject(0);
      objectLength = parser.Position() - startPos;
      if (obj != nullptr) return obj;
    } catch (const std::bad_alloc&) {
      throw;  // not damage: the caller hears it
    } catch (const std::exception&) {
      // The cursor position means nothing after a failed parse, so no length is reported.
      objectLength = 0;
    }
  }
  return Make<TPDFNull>();
}

// The pdf:: prefix is needed: inside the class the bare name would find this member and call
// itself.
TBytes TPDFStructure::DecodeString(TBytesView token) { return pdf::DecodeString(token); }
TBytes TPDFStructure::DecodeHex(TBytesView token) { return pdf::DecodeHex(token); }

}  // namespace quarvel::pdf
