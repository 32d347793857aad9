// Builds PDF objects from text for the colour tests, with a small object
// table behind references.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/syntax/syntax.h"
#include "render/function.h"
#include "render/object_access.h"

namespace quarvel::render {

// Turns short PDF text into objects and functions for the tests derived from it. Text is decoded
// through one structure, S, and Define enters objects in a table that the object access consults
// whenever a reference has to be resolved. Function hands an object and that access to the
// factory, so a dictionary can refer to whatever is defined by the time the reference is looked
// up. Run then evaluates the function that was built.
class ColourFixture : public ::testing::Test {
 protected:
  ColourFixture() {
    // Searches Objects at the moment of the call, so objects defined after construction are found
    // too. An unknown number gives null.
    Access.FOnFindObject = [this](pdf::TPDFIndRef* ref) -> pdf::TPDFObject* {
      const auto found = Objects.find(ref->ObjNum());
      return found == Objects.end() ? nullptr : found->second;
    };
  }

  pdf::TPDFObject* Parse(std::string_view text) { return S.Decode(text); }
  pdf::TPDFArray* Array(std::string_view text) { return pdf::PDFCast<pdf::TPDFArray>(Parse(text)); }
  pdf::TPDFDictionary* Dict(std::string_view text) { return pdf::PDFCast<pdf::TPDFDictionary>(Parse(text)); }
  pdf::TPDFStream* Stream(std::string_view dictText, std::string data) {
    return S.NewStreamWithDict(std::move(data), Dict(dictText));
  }
  // Makes obj the object that "num 0 R" names.
  pdf::TPDFObject* Define(int num, pdf::TPDFObject* obj) {
    // Defining a number again replaces the object it named.
    Objects[num] = obj;
    return obj;
  }

  std::unique_ptr<TPDFFunction> Function(pdf::TPDFObject* source) {
    return TPDFFunction::FunctionFactory(source, Access);
  }
  std::vector<double> Run(TPDFFunction& function, std::vector<double> inputs) {
    // The -99 is a marker: a function that clears its outputs leaves an empty list, while one that
    // never touches them leaves the marker behind.
    std::vector<double> outputs{-99.0};
    function.RunFunction(inputs, outputs);
    return outputs;
  }
  // A calculator function over the Domain and Range given.
  std::unique_ptr<TPDFFunction> Calculator(std::string program, std::string_view domain = "[0 10]",
                                           std::string_view range = "[-1000 1000]") {
    // Each pair in range stands for one output, so the default range asks for a single value.
    const std::string dict = "<< /FunctionType 4 /Domain " + std::string(domain) + " /Range " + std::string(range) + " >>";
    return Function(Stream(dict, std::move(program)));
  }

  pdf::TPDFStructure S;
  std::map<int, pdf::TPDFObject*> Objects;
  TPDFObjectAccess Access;
};

// Bytes of a colour reference, for readable failures.
struct Rgb8 {
  int R, G, B;
  bool operator==(const Rgb8&) const = default;
};
// Red sits in the low byte: 0x0000FF gives (255, 0, 0).
inline Rgb8 Bytes(uint32_t ref) { return {int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)}; }
inline std::ostream& operator<<(std::ostream& out, const Rgb8& c) {
  return out << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

}  // namespace quarvel::render
