// Encoders and byte helpers that build filter test data.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::filters::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values)
    s.push_back(char(v));
  return s;
}

// Pseudo-random bytes that compress: runs and repeats mixed with noise.
inline std::string SampleData(size_t size, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(size);
  while (s.size() < size) {
    uint32_t r = rng();
    if (r % 3 == 0 && s.size() > 16)
      s.append(s, s.size() - 1 - r % 16, 1 + (r >> 8) % 12);
    else
      s.push_back(char(r >> 16));
  }
  s.resize(size);
  return s;
}

inline std::string ZlibCompress(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  uLongf len = compressBound(data.size());
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), level);
  out.resize(len);
  return out;
}

// Packs codes most significant bit first, each with its own width.
class TBitWriter {
 public:
  void Put(int code, int width) {
    for (int b = width - 1; b >= 0; --b) {
      FAcc = (FAcc << 1) | ((code >> b) & 1);
      if (++FCount == 8) {
        FOut.push_back(char(FAcc));
        FAcc = 0;
        FCount = 0;
      }
    }
  }
  std::string Finish() {
    std::string out = FOut;
    if (FCount > 0)
      out.push_back(char(FAcc << (8 - FCount)));
    return out;
  }

 private:
  std::string FOut;
  unsigned FAcc = 0;
  int FCount = 0;
};

// A textbook LZW encoder. Codes are sent with the width that the decoder
// will read them with; the decoder's table is one entry behind the
// encoder's, so its state is simulated alongside. A clear code is sent
// before the table fills unless clearWhenFull is off; without withEnd the
// end code is left out.
inline std::string LzwEncode(const std::string& data, bool earlyChange, bool withEnd = true,
                             bool clearWhenFull = true) {
  TBitWriter bits;
  const int early = earlyChange ? 1 : 0;
  int decNext = 258;
  int decWidth = 9;
  bool decFirst = true;
  auto send = [&](int code) {
    bits.Put(code, decWidth);
    if (code == 256) {
      decNext = 258;
      decWidth = 9;
      decFirst = true;
    } else if (code != 257 && !std::exchange(decFirst, false)) {
      if (decNext < 4096)
        ++decNext;
      if (decWidth < 12 && decNext + early >= (1 << decWidth))
        ++decWidth;
    }
  };
  std::map<std::string, int> dict;
  int next = 258;
  auto reset = [&] {
    dict.clear();
    for (int i = 0; i < 256; ++i)
      dict[std::string(1, char(i))] = i;
    next = 258;
  };
  reset();
  send(256);
  std::string w;
  for (char c : data) {
    std::string wc = w + c;
    if (dict.count(wc)) {
      w = wc;
      continue;
    }
    send(dict[w]);
    if (next < (clearWhenFull ? 4095 : 4096)) {
      dict[wc] = next++;
    } else if (clearWhenFull) {
      send(256);
      reset();
    }
    w = std::string(1, c);
  }
  if (!w.empty())
    send(dict[w]);
  if (withEnd)
    send(257);
  return bits.Finish();
}

// Forward PNG filtering of rows (type bytes given per row, cycling).
inline std::string PngEncode(const std::string& raw, size_t rowBytes, size_t bpp,
                             const std::vector<int>& types) {
  std::string out;
  size_t rows = raw.size() / rowBytes;
  for (size_t r = 0; r < rows; ++r) {
    int type = types[r % types.size()];
    out.push_back(char(type));
    const auto* row = reinterpret_cast<const unsigned char*>(raw.data()) + r * rowBytes;
    const unsigned char* prev = r > 0 ? row - rowBytes : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      int left = i >= bpp ? row[i - bpp] : 0;
      int up = prev ? prev[i] : 0;
      int upLeft = prev && i >= bpp ? prev[i - bpp] : 0;
      int pred = 0;
      switch (type) {
        case 1: pred = left; break;
        case 2: pred = up; break;
        case 3: pred = (left + up) / 2; break;
        case 4: {
          int p = left + up - upLeft;
          int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
          pred = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
          break;
        }
        default: break;
      }
      out.push_back(char(row[i] - pred));
    }
  }
  return out;
}


// ASCII base-85 with "z" for zero groups and the "~>" end marker.
inline std::string Ascii85Encode(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 4) {
    size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k)
      v = v << 8 | (k < n ? uint8_t(data[i + k]) : 0);
    if (v == 0 && n == 4) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k, v /= 85)
      digits[k] = char('!' + v % 85);
    out.append(digits, n + 1);
  }
  return out + "~>";
}

inline std::string HexEncode(const std::string& data) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : data) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out + ">";
}


// Compares long byte strings, reporting the first difference instead of
// printing both.
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want)
    return ::testing::AssertionSuccess();
  size_t at = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
  return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << ", first difference at " << at;
}

}  // namespace quarvel::filters::test
