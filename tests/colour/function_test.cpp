// PDF functions: sampled, exponential, stitching and calculator, and the
// refusal of data a function cannot be built from.
#include <gtest/gtest.h>

#include <string>

#include "base/limits.h"
#include "colour_fixture.h"

namespace quarvel::render {
namespace {

using namespace quarvel::pdf;

// Builds PDF functions of the four supported types from text and checks their outputs, and checks
// that data which cannot work yields null instead of a function. Construction is where malformed
// tables, reference loops and excessive nesting are refused. Once a function exists, running it
// always has a defined result, even for a calculator program with bad operands. Tables of cases
// share one pattern: build, check for null, run, then compare the number of outputs before their
// values.
std::string Data(std::initializer_list<int> bytes) {
  std::string data;
  for (int b : bytes) data.push_back(static_cast<char>(b));
  return data;
}

class FunctionTest : public ColourFixture {
 protected:
  // Sampled function over Domain [0 1] per input.
  std::unique_ptr<TPDFFunction> Sampled(std::string_view extra, std::string data) {
    // Just the type is filled in here; extra has to bring Domain, Range, Size and BitsPerSample,
    // which lets the refusal tests leave one out.
    return Function(Stream("<< /FunctionType 0 " + std::string(extra) + " >>", std::move(data)));
  }
  void ExpectRuns(TPDFFunction& f, const std::vector<double>& inputs, const std::vector<double>& expected) {
    const std::vector<double> outputs = Run(f, inputs);
    // The sizes must match before the loop indexes outputs. A failed ASSERT leaves this helper but
    // not the test that called it, so later checks still run.
    ASSERT_EQ(outputs.size(), expected.size()) << "input " << (inputs.empty() ? 0 : inputs[0]);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(outputs[i], expected[i], 1e-9) << "input " << (inputs.empty() ? 0 : inputs[0]) << " output " << i;
    }
  }
};

TEST_F(FunctionTest, FactoryKnowsFourTypes) {
  EXPECT_EQ(Function(Parse("<< /FunctionType 2 /Domain [0 1] >>"))->GetSteps(), 2);
  EXPECT_EQ(Function(Parse("<< /FunctionType 1 /Domain [0 1] >>")), nullptr);
  // A fractional type is refused and not cut down to 2.
  EXPECT_EQ(Function(Parse("<< /FunctionType 2.5 /Domain [0 1] >>")), nullptr);
  EXPECT_EQ(Function(Parse("<< /Domain [0 1] >>")), nullptr);
  EXPECT_EQ(Function(Parse("[ /FunctionType 2 ]")), nullptr);
  EXPECT_EQ(Function(nullptr), nullptr);
  // The source and its FunctionType may be references.
  Define(7, Parse("2"));
  // Two lookups are needed here: 8 leads to the dictionary and 7 to its type. The two pairs in
  // Range make two outputs, although C0 and C1 are absent.
  Define(8, Parse("<< /FunctionType 7 0 R /Domain [0 1] /Range [0 1 0 1] >>"));
  auto f = Function(Parse("8 0 R"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetInputValueCount(), 1);
  EXPECT_EQ(f->GetOutputValueCount(), 2);
}

TEST_F(FunctionTest, ExponentialInterpolatesWithoutLimiting) {
  // Each output is C0 + x^N * (C1 - C0). With N 2 and x = 0.5 the power is 0.25, so going from 1
  // to 0 gives 0.75 and from 0 to 1 gives 0.25. In the last row C0 is completed to 0.5 0 0 and C1
  // to 1 1 1, hence 0.5 + 0.5 * 0.5 = 0.75 for the first output.
  const struct {
    const char* dict;
    double x;
    std::vector<double> expected;
  } cases[] = {
      {"/C0 [0 0 0 0] /C1 [0 0 0 1] /N 1", 1, {0, 0, 0, 1}},
      {"", 0.25, {0.25}},                                   // C0 [0], C1 [1], N 1
      {"/C0 [1 0] /C1 [0 1] /N 2", 0.5, {0.75, 0.25}},
      {"/C0 [0] /C1 [2]", 1, {2}},                          // outputs not limited
      {"/C0 [0] /C1 [1]", 3, {3}},                          // input not limited
      {"/Range [0 1 0 1 0 1] /C0 [0.5]", 0.5, {0.75, 0.5, 0.5}},  // short C0, C1 completed by 0 and 1
  };
  for (const auto& c : cases) {
    auto f = Function(Parse("<< /FunctionType 2 /Domain [0 1] " + std::string(c.dict) + " >>"));
    ASSERT_NE(f, nullptr) << c.dict;
    ExpectRuns(*f, {c.x}, c.expected);
  }
}

TEST_F(FunctionTest, SampledInterpolatesLinearly) {
  auto f = Sampled("/Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8", Data({0, 255, 51}));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetSteps(), 3);
  // The samples decode to 0, 1 and 0.2. An input of 0.75 falls at table position 1.5, halfway
  // between the last two, so (1 + 0.2) / 2 = 0.6. Inputs outside the Domain are limited to its
  // ends, unlike those of an exponential function.
  const std::pair<double, double> cases[] = {{0, 0}, {0.25, 0.5}, {0.5, 1}, {0.75, 0.6}, {1, 0.2}, {7, 0.2}, {-3, 0}};
  for (const auto& [x, y] : cases) ExpectRuns(*f, {x}, {y});
}

TEST_F(FunctionTest, SampledBilinearWithSeveralOutputs) {
  // Inputs: the first varies fastest; two outputs per sample.
  auto f = Sampled("/Domain [0 1 0 1] /Range [0 255 0 255] /Decode [0 255 0 255] /Size [2 2] /BitsPerSample 8",
                   Data({0, 1, 100, 2, 200, 3, 255, 4}));
  ASSERT_NE(f, nullptr);
  // Input (1, 0) has to read the second sample pair. If the last input varied fastest it would
  // read the third.
  ExpectRuns(*f, {1, 0}, {100, 2});
  ExpectRuns(*f, {0, 1}, {200, 3});
  // The centre weighs the four corners equally: (0 + 100 + 200 + 255) / 4 = 138.75 and (1 + 2 + 3
  // + 4) / 4 = 2.5. Decode maps each byte to itself, so the outputs are plain byte values.
  ExpectRuns(*f, {0.5, 0.5}, {138.75, 2.5});
  ExpectRuns(*f, {0.5, 1}, {227.5, 3.5});
}

TEST_F(FunctionTest, SampledBitDepthsEncodeAndDecode) {
  // Samples are packed from the high bit down without padding between them. 0xB0 begins with the
  // bits 1 0 1 1; 0x1B holds 0, 1, 2, 3 in two bits each; and the three bytes 80 0F FF hold the
  // 12-bit values 0x800 and 0xFFF, the first ending inside the second byte. Each is divided by the
  // largest value of its depth, so 3 in four bits is 3 / 15 = 0.2. With Encode [2 0], input 0
  // reads position 2, and with Decode [1 0] the sample 51 becomes 1 - 0.2 = 0.8.
  const struct {
    const char* dict;
    std::string data;
    double x;
    double expected;
  } cases[] = {
      {"/Domain [0 7] /Size [8] /BitsPerSample 1", Data({0xB0}), 0, 1},
      {"/Domain [0 7] /Size [8] /BitsPerSample 1", Data({0xB0}), 1, 0},
      {"/Domain [0 7] /Size [8] /BitsPerSample 1", Data({0xB0}), 3, 1},
      {"/Domain [0 3] /Size [4] /BitsPerSample 2", Data({0x1B}), 2, 2.0 / 3},
      {"/Domain [0 1] /Size [2] /BitsPerSample 4", Data({0x3F}), 0, 0.2},
      {"/Domain [0 1] /Size [2] /BitsPerSample 12", Data({0x80, 0x0F, 0xFF}), 0, 2048.0 / 4095},
      {"/Domain [0 1] /Size [2] /BitsPerSample 12", Data({0x80, 0x0F, 0xFF}), 1, 1},
      {"/Domain [0 1] /Size [1] /BitsPerSample 16", Data({0x80, 0x00}), 0.7, 32768.0 / 65535},
      {"/Domain [0 1] /Size [1] /BitsPerSample 24", Data({0, 0, 0xFF}), 0, 255.0 / 16777215},
      {"/Domain [0 1] /Size [1] /BitsPerSample 32", Data({0xFF, 0xFF, 0xFF, 0xFF}), 0, 1},
      // Encode reverses the table; Decode inverts the values.
      {"/Domain [0 1] /Size [3] /BitsPerSample 8 /Encode [2 0]", Data({0, 51, 255}), 0, 1},
      {"/Domain [0 1] /Size [3] /BitsPerSample 8 /Decode [1 0]", Data({0, 51, 255}), 0.5, 0.8},
      // A Domain of zero width maps to the low Encode value.
      {"/Domain [0.5 0.5] /Size [3] /BitsPerSample 8 /Encode [1 2]", Data({0, 51, 255}), 0.5, 0.2},
  };
  for (const auto& c : cases) {
    auto f = Sampled(std::string(c.dict) + " /Range [0 1]", c.data);
    ASSERT_NE(f, nullptr) << c.dict;
    ExpectRuns(*f, {c.x}, {c.expected});
  }
}

TEST_F(FunctionTest, SampledRefusesBadTables) {
  // Apart from the missing and odd entries, the sizes are what matters: two outputs, two samples
  // and 16 bits need 8 bytes where 3 are given. In the row with many inputs each Size is 1, so a
  // single byte would be enough data; it is refused for the inputs alone, since each one doubles
  // the number of corners to blend.
  const struct {
    const char* dict;
    std::string data;
  } cases[] = {
      {"/Domain [0 1] /Range [0 1] /Size [2]", Data({1, 2})},                      // no BitsPerSample
      {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0", Data({1, 2})},
      {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 3", Data({1, 2})},
      {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 64", Data({1, 2})},
      {"/Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8", Data({1, 2})},     // data too short
      {"/Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 16", Data({1, 2, 3})},
      {"/Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8", Data({1, 2})},
      {"/Domain [0 1] /Range [0 1] /Size [-4] /BitsPerSample 8", Data({1, 2})},
      {"/Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8", Data({1, 2})},  // Size per input
      {"/Domain [0 1] /Range [0 1] /BitsPerSample 8", Data({1, 2})},
      {"/Domain [0 1] /Size [2] /BitsPerSample 8", Data({1, 2})},                  // no Range
      {"/Range [0 1] /Size [2] /BitsPerSample 8", Data({1, 2})},                   // no Domain
      // A table beyond the sample limit is refused before anything is allocated.
      {"/Domain [0 1 0 1] /Range [0 1] /Size [100000 100000] /BitsPerSample 8", Data({1, 2})},
      {"/Domain [0 1] /Range [0 1] /Size [1e300] /BitsPerSample 8", Data({1, 2})},
      {"/Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] /Range [0 1] "
       "/Size [1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1] /BitsPerSample 8",
       Data({1, 2})},  // more inputs than interpolation allows
  };
  for (const auto& c : cases) EXPECT_EQ(Sampled(c.dict, c.data), nullptr) << c.dict;
  // A type 0 dictionary has no data at all.
  EXPECT_EQ(Function(Parse("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>")), nullptr);
}

TEST_F(FunctionTest, StitchingChoosesThePartAndMapsIntoIt) {
  Define(5, Parse("<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] >>"));
  // Encode [1 0] turns the second part round. Input 1.5 is halfway through 1 to 2 and maps to 0.5,
  // so the child gives 10 + 0.5 * 10 = 15; input 2 maps to 0 and gives 10. At the bound itself the
  // first child gives 1, where the second would give 20.
  auto f = Function(Parse("<< /FunctionType 3 /Domain [0 2] /Bounds [1] /Encode [0 1 1 0] /Functions ["
                          "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >> 5 0 R ] >>"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetSteps(), 6);
  ExpectRuns(*f, {0.5}, {0.5});
  ExpectRuns(*f, {1}, {1});       // a bound belongs to the first part that has it
  ExpectRuns(*f, {1.5}, {15});    // second child, Encode [1 0]
  ExpectRuns(*f, {2}, {10});
  // The input is not limited to the Domain, and the empty result also shows that the list was
  // cleared, as Run starts it with a marker.
  ExpectRuns(*f, {2.5}, {});      // outside every part: no outputs
  ExpectRuns(*f, {-0.1}, {});

  // An empty part maps to its low Encode value; missing Encode is [0 1].
  auto g = Function(Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0] /Encode [0.25 0.5] /Functions ["
                          "<< /FunctionType 2 /Domain [0 1] >> << /FunctionType 2 /Domain [0 1] >> ] >>"));
  ASSERT_NE(g, nullptr);
  // The bound equals the start of the Domain, so the first part runs from 0 to 0. Mapping it in
  // proportion would divide by zero.
  ExpectRuns(*g, {0}, {0.25});
  ExpectRuns(*g, {0.5}, {0.5});
}

TEST_F(FunctionTest, StitchingRefusesBrokenAndSelfReferringTrees) {
  EXPECT_EQ(Function(Parse("<< /FunctionType 3 /Domain [0 1] >>")), nullptr);
  EXPECT_EQ(Function(Parse("<< /FunctionType 3 /Domain [0 1] /Functions [] >>")), nullptr);
  EXPECT_EQ(Function(Parse("<< /FunctionType 3 /Functions [<< /FunctionType 2 /Domain [0 1] >>] >>")), nullptr);
  // One child that cannot be built makes the whole function fail.
  EXPECT_EQ(Function(Parse("<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 9 >>] >>")), nullptr);

  // A function that names itself, once or many times over, ends at the
  // nesting and node limits instead of recursing or multiplying forever.
  Define(5, Parse("<< /FunctionType 3 /Domain [0 1] /Functions [5 0 R] >>"));
  // One child per level makes a plain chain, which the nesting limit is enough to stop.
  EXPECT_EQ(Function(Parse("5 0 R")), nullptr);
  // With four children per level the calls grow as 4, 16, 64 and so on, so a depth limit alone
  // would still allow a huge tree. Nodes have to be counted across all branches.
  Define(6, Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [6 0 R 6 0 R 6 0 R 6 0 R] >>"));
  TPDFFunctionBudget budget;
  // The builder is called directly because the factory does not hand back the budget, whose
  // counter is checked next.
  EXPECT_EQ(BuildFunction(Parse("6 0 R"), Access, budget), nullptr);
  EXPECT_GT(budget.Nodes, 0);
  EXPECT_LE(budget.Nodes, limits::kMaxFunctionNodes);
}

// A calculator program with its inputs, the first of which lies deepest on the stack, and the
// outputs expected from the bottom to the top.
struct CalcCase {
  const char* program;
  std::vector<double> inputs;
  std::vector<double> expected;
};

TEST_F(FunctionTest, CalculatorOperators) {
  // Integer division cuts towards zero and mod takes the sign of the dividend: -7 and 2 give -3
  // and -1. Angles are in degrees from 0 up to 360. Halves round to the even neighbour, so 2.5
  // gives 2 and 3.5 gives 4. Shifts work on 32 bits: -1 shifted right by 28 leaves four one bits,
  // which is 15. A roll count wraps around the group, so rolling 2 values by 5 is the same as
  // rolling them by 1, and 1 2 3 becomes 1 3 2.
  const CalcCase cases[] = {
      {"{dup mul}", {3}, {9}},
      {"{}", {25}, {25}},  // inputs are not limited to the Domain
      {"dup mul", {4}, {16}},
      {"{ 2 % comment\n 3 add }", {}, {5}},
      {"{-3 abs 3 neg add}", {}, {0}},
      {"{2 sqrt}", {}, {1.4142135623730951}},
      {"{7 2 sub 4 mul 8 div}", {}, {2.5}},
      {"{7 2 idiv}", {}, {3}},
      {"{-7 2 idiv}", {}, {-3}},
      {"{-7 2 mod}", {}, {-1}},
      {"{7 -2 mod}", {}, {1}},
      {"{7 0 idiv}", {}, {0}},
      {"{7 0 mod}", {}, {0}},
      {"{90 sin 180 cos}", {}, {1, -1}},
      {"{1 0 atan}", {}, {90}},
      {"{0 -1 atan}", {}, {180}},
      {"{-1 0 atan}", {}, {270}},
      {"{2 9 exp 100 log}", {}, {512, 2}},
      {"{1 ln}", {}, {0}},
      {"{-1.5 floor -1.5 ceiling -1.5 truncate}", {}, {-2, -1, -1}},
      {"{2.5 round 3.5 round -2.5 cvi}", {}, {2, 4, -2}},
      {"{2.5 cvi 2.25 cvr}", {}, {2, 2.25}},
      {"{12 10 and 12 10 or 12 10 xor}", {}, {8, 14, 6}},
      {"{5 not}", {}, {-6}},
      {"{8 -1 bitshift 1 3 bitshift}", {}, {4, 8}},
      {"{-1 -28 bitshift 1 40 bitshift}", {}, {15, 0}},  // zeros shifted in; shifted out entirely
      {"{1 2 eq 2 2 eq 1 2 ne 1 2 lt 2 2 le 1 2 gt 2 2 ge}", {}, {0, 1, 1, 1, 1, 0, 1}},
      {"{true false}", {}, {1, 0}},
      {"{1 2 exch}", {}, {2, 1}},
      {"{1 2 dup}", {}, {1, 2, 2}},
      {"{1 2 3 pop}", {}, {1, 2}},
      {"{1 2 2 copy}", {}, {1, 2, 1, 2}},
      {"{10 20 30 1 index}", {}, {10, 20, 30, 20}},
      {"{1 2 3 3 1 roll}", {}, {3, 1, 2}},
      {"{1 2 3 3 -1 roll}", {}, {2, 3, 1}},
      {"{1 2 3 2 5 roll}", {}, {1, 3, 2}},
      {"{1 {5} if}", {}, {5}},
      {"{0.6 {5} if}", {}, {5}},  // the condition rounds to 1
      {"{2 {5} if 7}", {}, {7}},  // only 1 counts as true
      {"{1 2 lt {10} {20} ifelse 3 2 lt {10} {20} ifelse}", {}, {10, 20}},
      {"{1 {1 {42} if} if}", {}, {42}},
      {"{5 foo 6}", {}, {5}},     // an unknown word ends the run
      {"{5 if 6}", {}, {5}},      // so does an if without its procedure
  };
  for (const auto& c : cases) {
    // The number of pairs in Range sets the number of outputs, so the range is built with one wide
    // pair for each expected value.
    std::string range = "[";
    for (size_t i = 0; i < c.expected.size(); ++i) range += " -1000 1000";
    auto f = Calculator(c.program, "[0 10]", range + "]");
    ASSERT_NE(f, nullptr) << c.program;
    const std::vector<double> outputs = Run(*f, c.inputs);
    ASSERT_EQ(outputs.size(), c.expected.size()) << c.program;
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_NEAR(outputs[i], c.expected[i], 1e-9) << c.program << " #" << i;
  }
}

TEST_F(FunctionTest, CalculatorBadCountsAndStackLimitsAreDefined) {
  // The huge roll wraps as well: 2147483647 leaves 1 when divided by 3, so 1 2 3 becomes 3 1 2.
  // For 1e300 the operand of and becomes 0, and 0 + 3 = 3. When the stack holds fewer values than
  // the Range asks for, zeros make up the rest.
  const CalcCase cases[] = {
      {"{add}", {}, {0}},                     // popping an empty stack gives 0
      {"{pop pop pop 5}", {}, {5}},
      {"{}", {}, {0, 0}},
      {"{1 2 5 copy}", {}, {1, 2}},           // counts beyond the stack do nothing
      {"{1 2 -1 copy}", {}, {1, 2}},
      {"{1 2 3 9 1 roll}", {}, {1, 2, 3}},
      {"{1 2 3 -3 1 roll}", {}, {1, 2, 3}},
      {"{1 2 3 3 2147483647 roll}", {}, {3, 1, 2}},
      {"{10 20 7 index}", {}, {10, 20, 0}},   // positions beyond the stack give 0
      {"{10 20 -1 index}", {}, {10, 20, 0}},
      {"{1e300 1 and 3 add}", {}, {3}},       // integer operands with no 64-bit value count as 0
      {"{1 0 div}", {}, {1000}},              // limited to the Range
  };
  for (const auto& c : cases) {
    std::string range = "[";
    for (size_t i = 0; i < c.expected.size(); ++i) range += " -1000 1000";
    auto f = Calculator(c.program, "[0 10]", range + "]");
    ASSERT_NE(f, nullptr) << c.program;
    const std::vector<double> outputs = Run(*f, c.inputs);
    ASSERT_EQ(outputs.size(), c.expected.size()) << c.program;
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_NEAR(outputs[i], c.expected[i], 1e-9) << c.program << " #" << i;
  }

  // Pushing past the stack limit ends the run with what the stack holds.
  std::string pushes = "{";
  // Cycling through 0 to 6 makes the final value reveal where the run stopped.
  for (int i = 0; i < 3000; ++i) pushes += std::to_string(i % 7) + " ";
  auto many = Calculator(pushes + "}");
  ASSERT_NE(many, nullptr);
  // A single output is the top of the stack. With room for 1000 values the last one pushed is
  // number 999, and 999 % 7 = 5.
  EXPECT_EQ(Run(*many, {}), std::vector<double>{999 % 7});
  // The ten ones double up to 640, and the final copy would need 1280 places. It ends the run, so
  // 9 is never pushed; if the copy were merely skipped, the output would be 9.
  auto copies = Calculator("{1 1 1 1 1 1 1 1 1 1 10 copy 20 copy 40 copy 80 copy 160 copy 320 copy 640 copy 9}");
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(Run(*copies, {}), std::vector<double>{1});
}

TEST_F(FunctionTest, CalculatorNestingIsBounded) {
  // Wraps 42 in the given number of if procedures, each with a true condition, so the value comes
  // out just when every level runs.
  auto nested = [](int depth) {
    std::string program = "{";
    for (int i = 0; i < depth; ++i) program += "1 {";
    program += "42";
    for (int i = 0; i < depth; ++i) program += "} if";
    return program + "}";
  };
  auto deep = Calculator(nested(60));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(Run(*deep, {}), std::vector<double>{42});
  // Refusal has to happen while the program is being read, before recursion can exhaust the call
  // stack.
  EXPECT_EQ(Calculator(nested(100000)), nullptr);
  // Here the braces are never closed, so the depth has to be counted on opening and not when a
  // procedure is complete.
  EXPECT_EQ(Calculator("{" + std::string(100000, '{') + "}"), nullptr);
  // Unbalanced braces close at the end or are ignored.
  auto open = Calculator("{3 {4 5");
  ASSERT_NE(open, nullptr);
  // The inner procedure has no if after it, so it does not run and 4 and 5 never reach the stack.
  EXPECT_EQ(Run(*open, {}), std::vector<double>{3});
}

TEST_F(FunctionTest, CalculatorOutputsAreLimitedToRange) {
  auto f = Calculator("{dup 2 mul}", "[0 10]", "[0 1 0 1]");
  ASSERT_NE(f, nullptr);
  // The stack holds 0.75 and 1.5, and each value is limited by its own Range pair, which turns 1.5
  // into 1.
  EXPECT_EQ(Run(*f, {0.75}), (std::vector<double>{0.75, 1}));
  EXPECT_EQ(Run(*f, {-4}), (std::vector<double>{0, 0}));
}

}  // namespace
}  // namespace quarvel::render
