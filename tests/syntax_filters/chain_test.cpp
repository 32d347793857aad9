/*
 * Runs lists of filter steps over encoded input and compares the bytes, stop position, stop kind
 * and cap flag that come back. Inputs are built inside out: the last filter's encoder is applied
 * first, so the chain peels the layers off in list order. The tests cover full decoding,
 * parameters for a single step, filters that halt the chain, and the cap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pdf/syntax/filters.h"
#include "tests/syntax_filters/filter_test_util.h"

namespace quarvel::filters {
namespace {

using test::SampleData;

// Gives each named step default parameters; a step that needs others is built by hand, as in
// PassesParametersToEachStep.
std::vector<TFilterStep> Steps(std::initializer_list<const char*> names) {
  std::vector<TFilterStep> steps;
  for (const char* n : names)
    steps.push_back({n, {}});
  return steps;
}

TEST(FilterChain, RunsFiltersInOrder) {
  const std::string data = SampleData(20000, 11);
  const std::string z = test::ZlibCompress(data);
  const std::string lzwHex = test::HexEncode(test::LzwEncode(data, true));
  // Length byte 127 announces 127 + 1 = 128 literal bytes and 128 ends the data, so one run
  // carries the first 128 bytes.
  const std::string rl = std::string(1, char(127)) + data.substr(0, 128) + std::string(1, char(128));
  struct TCase {
    std::vector<TFilterStep> Steps;
    std::string Input;
    std::string Expected;
  } cases[] = {
      {Steps({"ASCII85Decode", "FlateDecode"}), test::Ascii85Encode(z), data},
      {Steps({"A85", "Fl"}), test::Ascii85Encode(z), data},
      {Steps({"AHx", "LZW"}), lzwHex, data},
      {Steps({"ASCIIHexDecode", "Crypt", "LZWDecode"}), lzwHex, data},
      {Steps({"RL"}), rl, data.substr(0, 128)},
      {Steps({"RunLengthDecode"}), rl, data.substr(0, 128)},
      {Steps({}), data, data},
  };
  for (const TCase& c : cases) {
    TFilterChainResult r = RunFilterChain(c.Input, c.Steps);
    EXPECT_TRUE(test::SameBytes(r.Data, c.Expected)) << c.Steps.size();
    // A chain that runs to its end reports the step count, which is 0 for the empty list.
    EXPECT_EQ(r.StoppedAt, c.Steps.size());
  }
}

TEST(FilterChain, PassesParametersToEachStep) {
  const std::string raw = SampleData(4 * 5 * 6, 2);  // 6 rows of 5 CMYK pixels
  TPDFFilterParms png;
  png.Predictor = 12;
  png.Colors = 4;
  png.Columns = 5;
  // A row is 5 pixels of 4 one-byte components, so 20 bytes, and the left neighbour lies 4 bytes
  // back.
  std::string z = test::ZlibCompress(test::PngEncode(raw, 20, 4, {2}));
  std::vector<TFilterStep> steps = {{"AHx", {}}, {"FlateDecode", png}};
  EXPECT_EQ(RunFilterChain(test::HexEncode(z), steps).Data, raw);
}

TEST(FilterChain, StopsBeforeFiltersItDoesNotRun) {
  const std::string jpeg = "\xFF\xD8 not decoded here";
  const std::string z = test::ZlibCompress(jpeg);
  struct TCase {
    std::vector<TFilterStep> Steps;
    std::string Input;
    size_t StoppedAt;
    TFilterKind Kind;
  } cases[] = {
      {Steps({"FlateDecode", "DCTDecode"}), z, 1, TFilterKind::fkDCT},
      {Steps({"DCT", "FlateDecode"}), jpeg, 0, TFilterKind::fkDCT},
      {Steps({"Fl", "JPXDecode"}), z, 1, TFilterKind::fkJPX},
      {Steps({"JBIG2Decode"}), jpeg, 0, TFilterKind::fkJBIG2},
      {Steps({"Fl", "CCF"}), z, 1, TFilterKind::fkCCITT},
      {Steps({"flatedecode"}), jpeg, 0, TFilterKind::fkUnknown},
      {Steps({"Fl", "Made-up", "Fl"}), z, 1, TFilterKind::fkUnknown},
  };
  for (const TCase& c : cases) {
    TFilterChainResult r = RunFilterChain(c.Input, c.Steps);
    // Data must be the halting filter's own input: earlier layers are undone, later steps have not
    // run. Printing Steps[0] requires a non-empty list.
    EXPECT_EQ(r.Data, jpeg) << c.Steps[0].Name;
    EXPECT_EQ(r.StoppedAt, c.StoppedAt) << c.Steps[0].Name;
    EXPECT_EQ(r.StopKind, c.Kind) << c.Steps[0].Name;
  }
}

// The cap bounds what the chain holds at once: a step's output stays within
// the cap less its input (the first step reads the caller's data), so
// stacked layers cannot each grow to the cap.
TEST(FilterChain, CapBoundsTheWholeChain) {
  const std::string bomb = test::ZlibCompress(std::string(1 << 22, 'a'));
  const size_t cap = 65536;
  TFilterChainResult r = RunFilterChain(test::HexEncode(bomb), Steps({"AHx", "Fl"}), cap);
  EXPECT_TRUE(r.Capped);
  // The hex step's output, bomb.size() bytes, is still held as Flate's input and comes off the
  // cap.
  EXPECT_EQ(r.Data, std::string(cap - bomb.size(), 'a'));

  // Three Flate layers; the middle one is 4 MiB of zeros compressed.
  const std::string inner = test::ZlibCompress(std::string(size_t(64) << 20, '\0'), 9);
  const std::string middle = test::ZlibCompress(inner, 9);
  const std::string outer = test::ZlibCompress(middle, 9);
  const size_t bigCap = size_t(1) << 20;
  r = RunFilterChain(outer, Steps({"Fl", "Fl", "Fl"}), bigCap);
  EXPECT_TRUE(r.Capped);
  EXPECT_EQ(r.StoppedAt, 3u);
  // The last step reads inner, so its output gets 1 MiB less inner.size(). Being cut there still
  // counts as having run, hence StoppedAt is 3.
  EXPECT_EQ(r.Data.size(), bigCap - inner.size());

  // Within the cap nothing is cut.
  r = RunFilterChain(test::ZlibCompress("plain"), Steps({"Fl"}), cap);
  EXPECT_FALSE(r.Capped);
  EXPECT_EQ(r.Data, "plain");
}

}  // namespace
}  // namespace quarvel::filters
