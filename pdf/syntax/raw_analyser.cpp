#include "pdf/syntax/raw_analyser.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>

#include "pdf/syntax/char_class.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

// "num gen obj" must fit in this many bytes ending with "obj".
constexpr size_t kHeaderWindow = 50;

// Length of the dictionary starting at text[0] ("<<"): up to its matching
// ">>", with strings, hexadecimal strings and comments skipped so that a
// ">>" inside them does not count. Unbalanced: the whole text.
size_t BalancedDictLength(TBytesView text) {
  size_t depth = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
      ++depth;
      i += 2;
    } else if (c == '>' && i + 1 < text.size() && text[i + 1] == '>') {
      i += 2;
      if (--depth == 0) return i;
    } else if (c == '<') {
      const size_t close = text.find('>', i + 1);
      i = close == TBytesView::npos ? text.size() : close + 1;
    } else if (c == '(') {
      size_t parens = 1;
      for (++i; i < text.size() && parens > 0; ++i) {
        if (text[i] == '\\') {
          ++i;
        } else if (text[i] == '(') {
          ++parens;
        } else if (text[i] == ')') {
          --parens;
        }
      }
    } else if (c == '%') {
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    } else {
      ++i;
    }
  }
  return text.size();
}

// Reads the decimal digits in s[from, to); false when they overflow max.
bool DigitsValue(TBytesView s, size_t from, size_t to, int64_t max, int64_t& value) {
  if (to - from > 10) return false;
  value = 0;
  for (size_t i = from; i < to; ++i) value = value * 10 + (s[i] - '0');
  return value <= max;
}

}  // namespace

int32_t TKexRawAnalyser::GetObjNum(int index) const {
  return index >= 0 && index < GetObjectCount() ? FObjNumList[index] : 0;
}

int32_t TKexRawAnalyser::GetGenNum(int index) const {
  return index >= 0 && index < GetObjectCount() ? FGenNumList[index] : 0;
}

int64_t TKexRawAnalyser::GetLocation(int index) const {
  return index >= 0 && index < GetObjectCount() ? FLocationList[index] : 0;
}

void TKexRawAnalyser::LoadFromStream(std::istream& input) {
  input.clear();
  input.seekg(0);
  const TBytes file{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
  Load(file);
}

void TKexRawAnalyser::Load(TBytesView s) {
  FObjNumList.clear();
  FGenNumList.clear();
  FLocationList.clear();
  FTrailer.clear();
  using chars::IsDigit;
  using chars::IsWhite;

  const char* base = s.data();
  for (const char* hit = static_cast<const char*>(std::memchr(base, 'o', s.size())); hit != nullptr;
       hit = static_cast<const char*>(std::memchr(hit + 1, 'o', s.size() - (hit + 1 - base)))) {
    const auto p = static_cast<size_t>(hit - base);
    if (p + 3 > s.size() || s[p + 1] != 'b' || s[p + 2] != 'j') continue;
    // Backwards from "obj", all inside the window: white space, the
    // generation, white space, the object number, and one white byte (or
    // the start of the file) before it.
    const size_t windowStart = p + 3 > kHeaderWindow ? p + 3 - kHeaderWindow : 0;
    size_t k = p;
    auto back = [&](auto pred) {
      const size_t end = k;
      while (k > windowStart && pred(s[k - 1])) --k;
      return end - k;
    };
    if (back(IsWhite) == 0) continue;
    const size_t genEnd = k;
    if (back(IsDigit) == 0) continue;
    const size_t genStart = k;
    if (back(IsWhite) == 0) continue;
    const size_t numEnd = k;
    if (back(IsDigit) == 0) continue;
    const size_t numStart = k;
    const bool bounded = numStart > windowStart ? IsWhite(s[numStart - 1]) : numStart == 0;
    int64_t objNum = 0;
    int64_t genNum = 0;
    if (!bounded) continue;
    if (!DigitsValue(s, numStart, numEnd, limits::kMaxObjectNumber, objNum)) {
      diag::LimitHit(FDiagnostics, limits::kMaxObjectNumber, -1, static_cast<int64_t>(numStart));
      continue;
    }
    if (!DigitsValue(s, genStart, genEnd, limits::kMaxGeneration, genNum)) {
      diag::LimitHit(FDiagnostics, limits::kMaxGeneration, -1, static_cast<int64_t>(numStart));
      continue;
    }
    FObjNumList.push_back(static_cast<int32_t>(objNum));
    FGenNumList.push_back(static_cast<int32_t>(genNum));
    FLocationList.push_back(static_cast<int64_t>(numStart));
  }

  const size_t trailer = s.rfind("trailer");
  if (trailer == TBytesView::npos) return;
  const size_t open = s.find("<<", trailer);
  if (open == TBytesView::npos) return;
  const TBytesView rest = s.substr(open, static_cast<size_t>(limits::kMaxTrailerBytes));
  FTrailer.assign(rest.substr(0, BalancedDictLength(rest)));
}

}  // namespace quarvel::pdf
