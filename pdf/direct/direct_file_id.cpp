#include "pdf/direct/direct_file_id.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>

#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf {
namespace {

// The time enters the seed as a count of days since 30 December 1899, with
// the time of day as the fraction; 1 January 1970 is day 25569.
constexpr double kUnixEpochInDays = 25569.0;

TBytes LowerHex(TBytesView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  TBytes out;
  for (const char c : bytes) {
    out += kDigits[static_cast<uint8_t>(c) >> 4];
    out += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return out;
}

TBytes NowAsDays() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double days = std::chrono::duration<double>(now).count() / 86400.0 + kUnixEpochInDays;
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), days);
  return TBytes(text.data(), result.ptr);
}

}  // namespace

TBytes NewFileIdentifier() {
  std::array<uint8_t, 16> guid{};
  crypt::RandomBytes(guid.data(), guid.size());
  const TBytes material = TBytes(reinterpret_cast<const char*>(guid.data()), guid.size()) + NowAsDays();
  return crypt::MD5(LowerHex(crypt::MD5(material)).substr(0, 8));
}

}  // namespace quarvel::pdf
