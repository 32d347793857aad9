// BSTR: a length-prefixed UTF-16 string. The 32-bit byte length sits just
// before the characters and a zero follows them; a null BSTR reads as "".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::com {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* s);
BSTR SysAllocStringLen(const OLECHAR* s, uint32_t len);
void SysFreeString(BSTR s);
uint32_t SysStringLen(BSTR s);  // characters; 0 for null

// Conversions at the boundary. Invalid UTF-8 bytes become U+FFFD; unpaired
// surrogates become U+FFFD on the way back.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

BSTR BstrFromUtf8(std::string_view s);
std::string BstrToUtf8(BSTR s);
std::u16string_view BstrView(BSTR s);

// Owns one BSTR and frees it.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : b_(BstrFromUtf8(utf8)) {}
  explicit Bstr(std::u16string_view s)
      : b_(SysAllocStringLen(s.data(), static_cast<uint32_t>(s.size()))) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  Bstr& operator=(Bstr&& o) noexcept {
    if (this != &o) {
      SysFreeString(b_);
      b_ = o.b_;
      o.b_ = nullptr;
    }
    return *this;
  }
  BSTR get() const { return b_; }
  BSTR* out() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  BSTR release() {
    BSTR r = b_;
    b_ = nullptr;
    return r;
  }
  std::string utf8() const { return BstrToUtf8(b_); }

 private:
  BSTR b_ = nullptr;
};

}  // namespace quarvel::com
