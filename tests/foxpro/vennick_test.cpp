#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foxpro/vennick.h"
#include "tests/foxpro/host_double.h"
#include "tests/foxpro/shared_library.h"

#ifndef QUARVEL_VENNICK_LIBRARY
// This relies on the build defining QUARVEL_BUILD_DIR as a string literal, which the compiler
// joins with the rest of the path.
#define QUARVEL_VENNICK_LIBRARY QUARVEL_BUILD_DIR "/foxpro/vennick.so"
#endif

namespace quarvel::foxpro::testing {
namespace {

// A logical value keeps its truth in the length field: 1 for true, 0 for false.
bool IsTrue(const Value& v) { return v.type == kTypeLogical && v.length == 1; }
bool IsFalse(const Value& v) { return v.type == kTypeLogical && v.length == 0; }
// Comparing raw bytes also covers the fields that a value's type does not use.
bool SameRecord(const Value& a, const Value& b) { return std::memcmp(&a, &b, sizeof(Value)) == 0; }

// The library is reached two ways: linked in, and loaded from the built
// shared library as a host would load it.
enum class Load { kLinked, kShared };

class VennickTest : public ::testing::TestWithParam<Load> {
 protected:
  void SetUp() override {
    LibraryEntry entry = &FoxLibraryEntry;
    if (GetParam() == Load::kShared) {
      if (!std::filesystem::exists(QUARVEL_VENNICK_LIBRARY)) {
        // Skipping returns from SetUp at once. TearDown still runs, so it must cope with a null
        // detach_ and no library.
        GTEST_SKIP() << "not built: " << QUARVEL_VENNICK_LIBRARY;
      }
      library_ = std::make_unique<SharedLibrary>(QUARVEL_VENNICK_LIBRARY);
      ASSERT_TRUE(library_->ok()) << library_->error();
      entry = reinterpret_cast<LibraryEntry>(library_->Symbol(kLibraryEntrySymbol));
      ASSERT_NE(entry, nullptr) << "no " << kLibraryEntrySymbol;
    }
    link_ = host_.Link();
    const LibraryTable* table = entry(&link_);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->next, nullptr);
    ASSERT_EQ(table->entryCount, 1);
    const FunctionEntry& f = table->entries[0];
    EXPECT_STREQ(f.name, "VENNICK");
    EXPECT_EQ(f.parameterCount, 3);
    EXPECT_STREQ(f.parameterTypes, "O,C,?");
    vennick_ = f.function;
    ASSERT_NE(vennick_, nullptr);
    // Set last, because a failed ASSERT above returns early; TearDown then makes no detaching call
    // for a setup that did not finish.
    detach_ = entry;
  }

  void TearDown() override {
    if (detach_ != nullptr) {
      EXPECT_EQ(detach_(nullptr), nullptr);
    }
    // This must follow the detaching call, since in the shared case detach_ points into the
    // library being unloaded.
    library_.reset();
  }

  // The name is stored in a block of exactly its own size with no zero after it, so the function
  // has to terminate its own copy.
  Value Call(const Value& object, const std::string& name, const Value& value) {
    return host_.Call(vennick_, object, host_.Character(name), value);
  }

  HostDouble host_;
  // Points at the handle table inside host_, which Store updates in place, so blocks added after
  // SetUp can be found through the same link.
  HostLink link_{};
  std::unique_ptr<SharedLibrary> library_;
  LibraryEntry detach_ = nullptr;
  LibraryFunction vennick_ = nullptr;
};

TEST_P(VennickTest, LongestNameReachesHostIntactAndTerminated) {
  Value object = host_.NewObject();
  // 1 + 252 = 253 characters, the longest name accepted; 254 is refused in a later test.
  std::string name = "p" + std::string(252, 'x');
  ASSERT_EQ(name.size(), vennick::kMaxNameLength);
  Value value = host_.Character("v");

  EXPECT_TRUE(IsTrue(Call(object, name, value)));
  EXPECT_EQ(host_.lastName, name);
  EXPECT_EQ(host_.lastFlags, kAddIfMissing);
  // The host must be given the caller's own object and value records, not copies of them.
  EXPECT_TRUE(host_.valueRecordWasParameter);
  EXPECT_EQ(host_.Properties(object).count(name), 1u);
}

TEST_P(VennickTest, AddsThenSetsExistingProperty) {
  Value object = host_.NewObject();
  const Value one{.type = kTypeInteger, .integer = 1};
  const Value two{.type = kTypeInteger, .integer = 2};

  EXPECT_TRUE(IsTrue(Call(object, "Count", one)));
  EXPECT_TRUE(IsTrue(Call(object, "Count", two)));
  // Still one property after two calls, so the second call replaced the value under the same name.
  ASSERT_EQ(host_.Properties(object).size(), 1u);
  const int32_t count = host_.Properties(object).at("Count").integer;
  EXPECT_EQ(count, 2);
}

// One value of each kind goes through, including an object and a null. The function has to hand
// the record on without interpreting it.
TEST_P(VennickTest, EveryValueTypePassesThroughUnchanged) {
  Value object = host_.NewObject();
  Value other = host_.NewObject();
  const Value values[] = {
      host_.Character("text value"),
      {.type = kTypeNumeric, .width = 10, .length = 3, .real = -1234.125},
      {.type = kTypeInteger, .width = 11, .integer = INT32_MIN},
      {.type = kTypeLogical, .length = 1},
      {.type = kTypeDate, .real = 2460311.0},
      {.type = kTypeDateTime, .real = 2460311.5},
      {.type = kTypeCurrency, .width = 20, .currency = INT64_C(-922337203685477580)},
      other,
      {.type = kTypeNull},
  };

  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(std::string(1, values[i].type));
    // The names P0 to P8 keep each value in a property of its own.
    std::string name = "P" + std::to_string(i);
    EXPECT_TRUE(IsTrue(Call(object, name, values[i])));
    EXPECT_TRUE(SameRecord(host_.Properties(object).at(name), values[i]));
  }
}

TEST_P(VennickTest, HostRefusalGivesFalse) {
  Value object = host_.NewObject();
  Value value = host_.Character("v");
  Value notObject = host_.Character("not an object");

  EXPECT_TRUE(IsFalse(Call(object, "9lives", value)));
  EXPECT_TRUE(IsFalse(Call(object, "has space", value)));
  EXPECT_TRUE(IsFalse(Call(object, "", value)));
  EXPECT_TRUE(IsFalse(Call(notObject, "Fine", value)));
  // All four calls reached the host, so the false results are its refusals passed back: a leading
  // digit, a space, an empty name and a target that is not an object.
  EXPECT_EQ(host_.setPropertyCalls, 4);
  EXPECT_TRUE(host_.Properties(object).empty());
}

// Names that leave no room for the terminating zero are refused without
// reaching the host; under AddressSanitizer an overrun would also abort.
TEST_P(VennickTest, OverlongOrEmbeddedZeroNameGivesFalseWithoutCallingHost) {
  Value object = host_.NewObject();
  Value value = host_.Character("v");
  // The explicit length 5 keeps the part after the zero; without it the string would end at "ab".
  // A host reading up to the first zero would likewise set a property named "ab".
  for (std::string name : {std::string(254, 'a'), std::string(255, 'a'), std::string(256, 'a'),
                           std::string(300, 'a'), std::string("ab\0cd", 5)}) {
    SCOPED_TRACE(name.size());
    EXPECT_TRUE(IsFalse(Call(object, name, value)));
  }
  EXPECT_EQ(host_.setPropertyCalls, 0);
  EXPECT_TRUE(host_.Properties(object).empty());
}

TEST_P(VennickTest, UnknownNameHandleGivesFalse) {
  Value object = host_.NewObject();
  Value name = host_.Character("Name");
  // Far beyond the few blocks stored here, so the handle leads to no text, while the record still
  // claims a length of 4.
  name.handle = 999;
  EXPECT_TRUE(IsFalse(host_.Call(vennick_, object, name, host_.Character("v"))));
  EXPECT_EQ(host_.setPropertyCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, VennickTest, ::testing::Values(Load::kLinked, Load::kShared),
                         [](const auto& info) {
                           // The suffix becomes part of the test name, which may hold only
                           // letters, digits and underscores.
                           return std::string(info.param == Load::kLinked ? "Linked" : "Shared");
                         });

}  // namespace
}  // namespace quarvel::foxpro::testing
