#include <gtest/gtest.h>

#include "pdf/syntax/filters.h"
#include "tests/syntax_filters/filter_test_util.h"

namespace quarvel::filters {
namespace {

using test::Bytes;

struct TTextCase {
  std::string Input;
  std::string Expected;
};

TEST(ASCII85, Decodes) {
  const std::string hello = "Hello";
  const TTextCase cases[] = {
      {"87cURDZ~>", hello},
      {"87cUR DZ~>", hello},
      {std::string("8\x00" "7c\fU\tR\r\nD Z~>", 14), hello},  // all six white-space bytes
      {"<~87cURDZ~>", hello},
      {"87cURDZ", hello},             // no end marker
      {"87cURDZ{rest", hello},        // a byte that cannot belong ends the data
      {"87cURD~>", "Hell"},           // a single leftover digit gives nothing
      {"87cU", "Hel"},                // a cut group gives its complete bytes
      {"z", Bytes({0, 0, 0, 0})},
      {"87z!!", Bytes({0, 0, 0, 0, 0})},  // "z" drops the partial group before it
      {"s8W-!", Bytes({255, 255, 255, 255})},
      {"", ""},
      {"~>", ""},
  };
  for (const TTextCase& c : cases)
    EXPECT_EQ(DecodeASCII85(c.Input), c.Expected) << c.Input;
}

TEST(ASCII85, RoundTripsAndCaps) {
  for (size_t size : {1, 2, 3, 4, 5, 1001}) {
    std::string data = test::SampleData(size, uint32_t(size)) + std::string(size % 9, '\0');
    EXPECT_EQ(DecodeASCII85(test::Ascii85Encode(data)), data) << size;
  }
  EXPECT_EQ(DecodeASCII85("zzzz", 6), std::string(6, '\0'));
  EXPECT_EQ(DecodeASCII85("87cURDZ", 3), "Hel");
}

TEST(ASCIIHex, Decodes) {
  const TTextCase cases[] = {
      {"48656c6C6F>", "Hello"},
      {"48 65\n6c\t6c\r6f\f>", "Hello"},
      {"ABC>", Bytes({0xAB, 0xC0})},
      {"4G1>", Bytes({0x00, 0x10})},
      {"41>42", "A"},
      {"414", Bytes({0x41, 0x40})},
      {">", ""},
      {"", ""},
  };
  for (const TTextCase& c : cases)
    EXPECT_EQ(DecodeASCIIHex(c.Input), c.Expected) << c.Input;
  EXPECT_EQ(DecodeASCIIHex("414243>", 2), "AB");
}

TEST(RunLength, Decodes) {
  const TTextCase cases[] = {
      {Bytes({2, 'A', 'B', 'C', 0xFE, 'D', 0x80}), "ABCDDD"},
      {Bytes({0, 'A', 0x80, 1, 'B', 'C'}), "A"},  // nothing after the end byte
      {Bytes({0x81, 'x'}), std::string(128, 'x')},
      {Bytes({5, 'A', 'B'}), "AB"},  // a cut literal run gives what is there
      {Bytes({1, 'A', 'B', 0xFF}), "AB"},  // a repeat without its byte
      {"", ""},
  };
  for (const TTextCase& c : cases)
    EXPECT_EQ(DecodeRunLength(c.Input), c.Expected);
  EXPECT_EQ(DecodeRunLength(Bytes({0x81, 'x', 0x81, 'y'}), 130), std::string(128, 'x') + "yy");
  EXPECT_EQ(DecodeRunLength(Bytes({3, 'a', 'b', 'c', 'd'}), 2), "ab");
}

}  // namespace
}  // namespace quarvel::filters
