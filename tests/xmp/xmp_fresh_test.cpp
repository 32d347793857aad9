// The fresh packet's writer against the XML holder: the same calls must
// give the same bytes, since a blank document's packet is written by the
// one and every packet after a load by the other.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pdf/document/xmp.h"
#include "pdf/document/xmp_fresh.h"

namespace quarvel::pdf {
namespace {

using Calls = std::vector<std::pair<std::string_view, std::u16string>>;

// Each case replays one list of calls on both writers, comparing the result of every call and then
// the finished packets. The holder's answers are the expectation, so a change to its output has to
// be matched in the fresh packet.
TEST(XMPFresh, WritesTheHoldersBytesForTheSameCalls) {
  // Spelled out unit by unit because a string literal cannot hold the lone surrogate 0xD800; the
  // '&' after it keeps it unpaired. XML 1.0 forbids that unit, 0x01 and 0xFFFF, and a parser turns
  // a bare carriage return into a line feed.
  const std::u16string awkward{u'A', u'\x01', u'<', char16_t(0xD800), u'&', char16_t(0xFFFF),
                               u'\t', u'\r',  u'\n', u'>', u'"',     u'\''};
  // The calls are a vector of pairs, not a map, since order and repeated keys matter: one case
  // sets Title to "x" and then to empty.
  const struct {
    const char* name;
    Calls calls;
  } cases[] = {
      {"untouched", {}},
      {"engine's blank document",
       {{"Producer", u"Quarvel PDF engine 1.0"},
        {"Creator", u"Quarvel PDF engine 1.0"},
        {"CreationDate", u"D:20270104183000+01'00'"},
        {"ModDate", u"D:20270104183000+01'00'"}}},
      {"every key",
       {{"Title", u"Über ✓ 𝄞"}, {"Author", u"A & <B>"}, {"Subject", u"About"},
        {"Keywords", u"k1, k2"}, {"Creator", u"Maker"}, {"Producer", u"Prod"},
        {"CreationDate", u"D:20211216091953+01'00'"}, {"ModDate", u"D:20200102030405Z"},
        {"dc:subject", u"topic"}, {"xmpMM:subject", u"mm"}}},
      {"text XML cannot hold, markup and line ends", {{"Title", awkward}, {"Keywords", awkward}}},
      {"equal values rebuild nothing",
       {{"Title", u"A"}, {"Author", u"B"}, {"Title", u"A"}, {"ModDate", u"D:20200102030405Z"},
        {"ModDate", u"2020-01-02T03:04:05Z"}, {"Creator", u"C"}}},
      {"values set back to empty",
       {{"Title", u"x"}, {"Title", u""}, {"Producer", u"p"}, {"Producer", u""}}},
      {"subject lists added and removed",
       {{"dc:subject", u"one"}, {"xmpMM:subject", u"two"}, {"dc:subject", u""},
        {"xmpMM:subject", u""}, {"Title", u"after"}}},
      {"a removed list's description stays, and takes the list back",
       {{"xmpMM:subject", u"two"}, {"xmpMM:subject", u""}, {"Keywords", u"k"},
        {"xmpMM:subject", u"three"}}},
      {"other keys", {{"Trapped", u"True"}, {"title", u"lower case"}, {"", u"x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pair for each case, so values build up only within its own list.
    TMarrickPDFLibraryXMP holder;
    TXMPFreshPacket fresh;
    for (const auto& [key, value] : c.calls) {
      EXPECT_EQ(fresh.SetInfo(key, value), holder.SetInfo(key, value)) << key;
    }
    // With no calls, as in "untouched", this compares the two initial packets.
    EXPECT_EQ(fresh.SaveToString(), holder.SaveToString());
  }
}

}  // namespace
}  // namespace quarvel::pdf
