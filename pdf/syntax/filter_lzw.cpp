// LZW decoding: variable-width codes of 9 to 12 bits, most significant bit
// first, with clear code 256 and end code 257.
#include <algorithm>
#include <cstdint>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

namespace {

using Byte = unsigned char;

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kTableSize = 4096;

// A table entry is its prefix entry plus one byte; strings are written out
// by walking the prefixes backwards, so no entry holds its own copy.
struct TLZWEntry {
  uint16_t Prefix = 0;
  uint16_t Length = 1;
  Byte First = 0;
  Byte Last = 0;
};

class TLZWDecoder {
 public:
  TLZWDecoder(std::string_view in, bool earlyChange, size_t maxOut)
      : FIn(reinterpret_cast<const Byte*>(in.data())),
        FInLen(in.size()),
        FEarly(earlyChange ? 1 : 0),
        FMaxOut(maxOut) {
    for (int i = 0; i < 256; ++i)
      FTable[i] = {0, 1, Byte(i), Byte(i)};
  }

  std::string Run() {
    size_t first = std::max<size_t>(4096, FInLen > SIZE_MAX / 3 ? SIZE_MAX : FInLen * 3);
    FOut.resize(std::min(FMaxOut, first));
    int width = 9;
    int next = kFirstFreeCode;
    int prev = -1;  // no previous code right after the start or a clear code
    for (;;) {
      int code = ReadCode(width);
      if (code < 0 || code == kEndCode)
        break;
      if (code == kClearCode) {
        width = 9;
        next = kFirstFreeCode;
        prev = -1;
        continue;
      }
      if (prev < 0) {
        if (code >= 256)
          break;  // no entry can exist yet: damaged data
        if (!Emit(code))
          break;
        prev = code;
        continue;
      }
      if (code > next || (code == next && next >= kTableSize))
        break;  // a code the encoder could not have sent
      if (code == next) {
        // The string being defined: the previous one plus its own first byte.
        Add(next, prev, FTable[prev].First);
        if (!Emit(code))
          break;
      } else {
        if (!Emit(code))
          break;
        Add(next, prev, FTable[code].First);
      }
      prev = code;
      if (width < 12 && next + FEarly >= (1 << width))
        ++width;
    }
    FOut.resize(FOutLen);
    return std::move(FOut);
  }

 private:
  // The next code, or -1 when fewer bits than a code remain.
  int ReadCode(int width) {
    while (FBitCount < width) {
      if (FInPos >= FInLen)
        return -1;
      FBits = (FBits << 8) | FIn[FInPos++];
      FBitCount += 8;
    }
    FBitCount -= width;
    int code = int(FBits >> FBitCount) & ((1 << width) - 1);
    FBits &= (1u << FBitCount) - 1;
    return code;
  }

  void Add(int& next, int prefix, Byte last) {
    if (next >= kTableSize)
      return;  // the table is full: codes stay as they are until a clear code
    const TLZWEntry& p = FTable[prefix];
    FTable[next] = {uint16_t(prefix), uint16_t(p.Length + 1), p.First, last};
    ++next;
  }

  // Appends the string of code; false when the output cap was reached.
  bool Emit(int code) {
    size_t len = FTable[code].Length;
    size_t room = FMaxOut - FOutLen;
    size_t keep = std::min(len, room);
    if (FOutLen + keep > FOut.size()) {
      size_t grown = FOut.size() > FMaxOut / 2 ? FMaxOut : FOut.size() * 2;
      FOut.resize(std::max(grown, FOutLen + keep));
    }
    Byte* dst = reinterpret_cast<Byte*>(FOut.data()) + FOutLen;
    // Walk from the last byte back; bytes past the cap are skipped.
    for (size_t i = len; i-- > 0;) {
      if (i < keep)
        dst[i] = FTable[code].Last;
      code = FTable[code].Prefix;
    }
    FOutLen += keep;
    return keep == len;
  }

  const Byte* FIn;
  size_t FInLen;
  size_t FInPos = 0;
  uint32_t FBits = 0;
  int FBitCount = 0;
  int FEarly;
  size_t FMaxOut;
  std::string FOut;
  size_t FOutLen = 0;
  TLZWEntry FTable[kTableSize];
};

}  // namespace

std::string DecodeLZW(std::string_view data, const TPDFLZWParms& parms, size_t maxOut) {
  if (data.empty() || maxOut == 0)
    return {};
  TLZWDecoder decoder(data, parms.EarlyChange == 1, maxOut);
  std::string out = decoder.Run();
  UndoPredictorInPlace(out, parms);
  return out;
}

}  // namespace quarvel::filters
