#include "pdf/syntax/raw_analyser.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "pdf/syntax/byte_source.h"
#include "pdf/syntax/char_class.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

// "num gen obj" must fit in this many bytes ending with "obj".
constexpr size_t kHeaderWindow = 50;

// A file read from a stream or from disk is scanned in blocks of this size.
constexpr int64_t kScanBlock = int64_t(1) << 20;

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
  TByteSource source(input);
  Load(source);
}

void TKexRawAnalyser::Load(TBytesView file) {
  TByteSource source(file);
  Load(source);
}

void TKexRawAnalyser::Load(TByteSource& source) {
  FObjNumList.clear();
  FGenNumList.clear();
  FLocationList.clear();
  FTrailer.clear();
  const int64_t size = source.Size();
  const int64_t block = source.InMemory() ? std::max<int64_t>(size, 1) : kScanBlock;
  for (int64_t start = 0; start < size; start += block) {
    // A chunk holds its block, the header window before it and the two
    // bytes after it: a header whose "o" lies in the block is seen whole.
    const int64_t chunkStart = std::max<int64_t>(start - static_cast<int64_t>(kHeaderWindow), 0);
    const int64_t chunkEnd = std::min(size, start + block + 2);
    const TBytesView chunk = source.Read(chunkStart, chunkEnd - chunkStart);
    const auto from = static_cast<size_t>(start - chunkStart);
    ScanChunk(chunk, chunkStart, from, std::min(chunk.size(), from + static_cast<size_t>(block)));
  }

  const int64_t trailer = source.FindBackward("trailer", 0, size);
  if (trailer < 0) return;
  const int64_t open = source.FindForward("<<", trailer, size);
  if (open < 0) return;
  const TBytesView rest = source.Read(open, limits::kMaxTrailerBytes);
  FTrailer.assign(rest.substr(0, BalancedDictLength(rest)));
}

void TKexRawAnalyser::ScanChunk(TBytesView s, int64_t chunkStart, size_t from, size_t to) {
  using chars::IsDigit;
  using chars::IsWhite;

  if (to <= from) return;
  const char* base = s.data();
  const char* stop = base + to;
  for (const char* hit = static_cast<const char*>(std::memchr(base + from, 'o', to - from)); hit != nullptr;
       hit = hit + 1 < stop ? static_cast<const char*>(std::memchr(hit + 1, 'o', static_cast<size_t>(stop - (hit + 1))))
                            : nullptr) {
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
    const int64_t location = chunkStart + static_cast<int64_t>(numStart);
    const bool bounded = numStart > windowStart ? IsWhite(s[numStart - 1]) : location == 0;
    int64_t objNum = 0;
    int64_t genNum = 0;
    if (!bounded) continue;
    if (!DigitsValue(s, numStart, numEnd, limits::kMaxObjectNumber, objNum)) {
      diag::LimitHit(FDiagnostics, limits::kMaxObjectNumber, -1, location);
      continue;
    }
    if (!DigitsValue(s, genStart, genEnd, limits::kMaxGeneration, genNum)) {
      diag::LimitHit(FDiagnostics, limits::kMaxGeneration, -1, location);
      continue;
    }
    FObjNumList.push_back(static_cast<int32_t>(objNum));
    FGenNumList.push_back(static_cast<int32_t>(genNum));
    FLocationList.push_back(location);
  }
}

}  // namespace quarvel::pdf
