#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/syntax/filters.h"
#include "tests/syntax_filters/filter_test_util.h"

namespace quarvel::filters {
namespace {

using test::SampleData;
using test::ZlibCompress;

std::string ZlibUncompress(const std::string& z, size_t size) {
  std::string out(size, '\0');
  uLongf len = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                       reinterpret_cast<const Bytef*>(z.data()), z.size()),
            Z_OK);
  out.resize(len);
  return out;
}

TEST(Flate, RoundTripsAtEverySize) {
  // 20 MiB goes past the doubling range: the rest is measured, then
  // inflated into a buffer of its final size.
  for (size_t size : {size_t(1), size_t(255), size_t(70000), size_t(3) << 20, size_t(20) << 20}) {
    std::string data = SampleData(size, uint32_t(size));
    const std::string inflated = InflateData(ZlibCompress(data, 9));
    EXPECT_TRUE(test::SameBytes(inflated, data)) << size;
    // Decoded data is kept: it keeps no working room worth speaking of.
    EXPECT_LE(inflated.capacity() - inflated.size(), std::max<size_t>(inflated.size() / 4, 4096)) << size;
    // Highly compressible data makes the output buffer grow several times.
    std::string zeros(size, '\0');
    EXPECT_TRUE(test::SameBytes(InflateData(ZlibCompress(zeros)), zeros)) << size;
    std::string deflated = DeflateData(data);
    EXPECT_TRUE(test::SameBytes(ZlibUncompress(deflated, size), data)) << size;
  }
  EXPECT_EQ(DeflateData(""), "");
  EXPECT_EQ(InflateData(""), "");
}

TEST(Flate, DamagedDataGivesTheDecodedPrefix) {
  const std::string data = SampleData(200000, 7);
  const std::string z = ZlibCompress(data);
  std::string corrupted = z;
  for (size_t i = z.size() * 3 / 4; i < z.size() * 3 / 4 + 16; ++i)
    corrupted[i] = char(~corrupted[i]);
  std::string badChecksum = z;
  badChecksum.back() = char(~badChecksum.back());

  // Corrupted deflate data can decode to wrong bytes for a while before
  // zlib notices, so only cut data must give an exact prefix.
  struct TCase {
    const char* Name;
    std::string Input;
    size_t MinCorrect;  // leading bytes that must come out right
    bool ExactPrefix;
  } cases[] = {
      {"truncated in the middle", z.substr(0, z.size() / 2), data.size() / 4, true},
      {"truncated in the trailer", z.substr(0, z.size() - 2), data.size(), true},
      {"corrupted late", corrupted, data.size() / 2, false},
      {"wrong checksum", badChecksum, data.size(), true},
      {"garbage after the end", z + "garbage", data.size(), true},
  };
  for (const TCase& c : cases) {
    std::string out = InflateData(c.Input);
    size_t same = std::mismatch(out.begin(), out.end(), data.begin(), data.end()).first - out.begin();
    EXPECT_GE(same, c.MinCorrect) << c.Name;
    if (c.ExactPrefix) {
      EXPECT_EQ(same, out.size()) << c.Name;
    }
  }
  EXPECT_EQ(InflateData("plain text, no zlib header"), "");
  EXPECT_EQ(InflateData(z.substr(0, 1)), "");
}

TEST(Flate, BombStopsAtTheCap) {
  const std::string bomb = ZlibCompress(std::string(size_t(64) << 20, '\0'), 9);
  ASSERT_LT(bomb.size(), size_t(100000));
  for (size_t cap : {size_t(1), size_t(65536), size_t(1000001)}) {
    std::string out = InflateData(bomb, cap);
    EXPECT_TRUE(test::SameBytes(out, std::string(cap, '\0'))) << cap;
  }
  // Past the doubling range the rest is measured first: the cap still cuts
  // exactly, in the measured range and beyond it.
  for (size_t cap : {size_t(9) << 20, size_t(40) << 20}) {
    std::string out = InflateData(bomb, cap);
    EXPECT_EQ(out.size(), cap);
    EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos);
  }
  // Output exactly at the cap is complete, not cut.
  std::string data = SampleData(5000);
  EXPECT_EQ(InflateData(ZlibCompress(data), data.size()), data);
}

}  // namespace
}  // namespace quarvel::filters
