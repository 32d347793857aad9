/*
 * Checks the value types that COM calls pass around: VARIANT conversion, BSTR strings and GUID
 * text. Conversions run from a table whose rows build a source, name a target type and give the
 * expected result code; successful results are compared as text through a further conversion to
 * BSTR. The string and GUID tests cover round trips and malformed input.
 */
#include <gtest/gtest.h>

#include "platform/com/com.h"

using namespace quarvel::com;

namespace {

struct Coercion {
  const char* label;
  VARIANT (*make)();
  VARTYPE target;
  HRESULT hr;
  const char* text;  // the result converted to a string, when hr is S_OK
};

VARIANT Str(const char* s) { return MakeBstr(s); }

// The text is copied into a std::string before VariantClear frees the BSTR that the conversion
// allocated.
std::string AsText(const VARIANT& v) {
  VARIANT t;
  EXPECT_EQ(VariantChangeType(&t, &v, 0, VT_BSTR), S_OK);
  std::string s = BstrToUtf8(t.bstrVal);
  VariantClear(&t);
  return s;
}

TEST(VariantChangeType, CoercesLikeAutomation) {
  // Static, so that the captureless lambda below can take its address; a capture would stop the
  // lambda converting to the plain function pointer in Coercion.
  static int32_t byRefInt = 77;
  const Coercion cases[] = {
      {"digits to int", [] { return Str("3"); }, VT_I4, S_OK, "3"},
      {"blanks around digits", [] { return Str("  -12 "); }, VT_I4, S_OK, "-12"},
      {"hex literal", [] { return Str("&HFF"); }, VT_I4, S_OK, "255"},
      {"real string rounds half to even", [] { return Str("2.5"); }, VT_I4, S_OK, "2"},
      {"real rounds half to even up", [] { return MakeR8(3.5); }, VT_I4, S_OK, "4"},
      {"text to int", [] { return Str("abc"); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"empty text to int", [] { return Str(""); }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"too large for int", [] { return Str("99999999999"); }, VT_I4, DISP_E_OVERFLOW, ""},
      {"int to text", [] { return MakeI4(42); }, VT_BSTR, S_OK, "42"},
      {"real to text", [] { return MakeR8(0.25); }, VT_BSTR, S_OK, "0.25"},
      {"bool to text", [] { return MakeBool(true); }, VT_BSTR, S_OK, "True"},
      {"bool to int", [] { return MakeBool(true); }, VT_I4, S_OK, "-1"},
      {"text to bool", [] { return Str("false"); }, VT_BOOL, S_OK, "False"},
      {"empty to int", [] { return VARIANT(); }, VT_I4, S_OK, "0"},
      {"empty to text", [] { return VARIANT(); }, VT_BSTR, S_OK, ""},
      {"null to text", [] { VARIANT v; v.vt = VT_NULL; return v; }, VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {"error to int", [] { VARIANT v; v.vt = VT_ERROR; v.scode = 1; return v; }, VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"by-reference int", [] { VARIANT v; v.vt = VT_I4 | VT_BYREF; v.plVal = &byRefInt; return v; }, VT_BSTR, S_OK, "77"},
      {"short overflow", [] { return MakeI4(40000); }, VT_I2, DISP_E_OVERFLOW, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VARIANT src = c.make();
    VARIANT dst;
    EXPECT_EQ(VariantChangeType(&dst, &src, 0, c.target), c.hr);
    if (c.hr == S_OK) {
      EXPECT_EQ(dst.vt, c.target);
      EXPECT_EQ(AsText(dst), c.text);
    }
    // Both are cleared in every round, whatever the result code. Clearing the by-reference source
    // leaves byRefInt alone, since such a VARIANT does not own what it points to.
    VariantClear(&dst);
    VariantClear(&src);
  }
}

TEST(Bstr, LengthPrefixedAndNullReadsEmpty) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrToUtf8(nullptr), "");
  const char16_t embedded[] = {u'a', 0, u'b'};
  BSTR b = SysAllocStringLen(embedded, 3);
  EXPECT_EQ(SysStringLen(b), 3u);  // an embedded zero does not end it
  // SysAllocStringLen adds a terminator after the three units, so index 3 may be read.
  EXPECT_EQ(b[3], 0);
  SysFreeString(b);
  // Text outside the basic plane survives the round trip through UTF-16.
  Bstr s("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80");
  // Five units for g, r, the two accented letters and the blank, plus a surrogate pair for the
  // last character: 5 + 2 = 7.
  EXPECT_EQ(SysStringLen(s.get()), 7u);
  EXPECT_EQ(s.utf8(), "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80");
  // A byte that cannot start a UTF-8 sequence becomes U+FFFD, and decoding resumes at the next
  // byte. The literals are split because the hex escape would otherwise swallow the a.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xFF" "a")), "\xEF\xBF\xBD" "a");
}

TEST(Guid, RoundTripsAndRejectsMalformed) {
  auto g = GuidFromString("{7b80b66c-7a70-4a8e-a7c4-936a47b42af0}");
  ASSERT_TRUE(g);
  EXPECT_EQ(GuidToString(*g), "{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}");
  // The three rejects are a last group of 11 digits instead of 12, a plus sign in place of a
  // hyphen, and a G among the hex digits.
  EXPECT_FALSE(GuidFromString("{7B80B66C-7A70-4A8E-A7C4-936A47B42AF}"));
  EXPECT_FALSE(GuidFromString("{7B80B66C+7A70-4A8E-A7C4-936A47B42AF0}"));
  EXPECT_FALSE(GuidFromString("{7B80B66C-7A70-4A8E-A7C4-936A47B42AG0}"));
}

}  // namespace
