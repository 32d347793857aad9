// A one-field form with the widget appearance builder attached, and
// readers for the appearance content it writes.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <regex>
#include <string>
#include <vector>

#include "tests/forms/form_fixture.h"

namespace quarvel::pdf {

// The form is object 1 (its DR names Helvetica as object 10 unless dr is
// given), the field object 2; more adds objects.
struct TAppearanceForm {
  explicit TAppearanceForm(const std::string& field, std::map<int, std::string> more = {},
                           const std::string& dr = "<< /Font << /Helv 10 0 R >> >>")
      : Fixture(Objects(field, std::move(more), dr)) {
    Fixture.Form.SetAppearanceBuilder(&WidgetAppearanceBuilder());
  }
  static std::map<int, std::string> Objects(const std::string& field, std::map<int, std::string> more,
                                            const std::string& dr) {
    more[1] = "<< /Fields [2 0 R] /DR " + dr + " >>";
    more[2] = field;
    if (!more.contains(10)) {
      more[10] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    }
    return more;
  }

  TTestStore& Store() { return Fixture.Store; }
  TPDFForm& Form() { return Fixture.Form; }
  int Set(std::u16string_view value) { return SetFormFieldValue(&Form(), 1, value); }

  // The normal appearance stream of widget object `widget`.
  TPDFStream* Normal(int widget = 2) {
    TPDFDictionary* dict = Store().Dict(widget);
    auto* ap = PDFCast<TPDFDictionary>(Store().Resolve(dict->FindValueByKeyName("AP")));
    if (ap == nullptr) return nullptr;
    return PDFCast<TPDFStream>(Store().Resolve(ap->FindValueByKeyName("N")));
  }
  std::string Content(int widget = 2) {
    TPDFStream* stream = Normal(widget);
    return stream != nullptr ? stream->GetDecodedStream() : std::string();
  }

  TFormFixture Fixture;
};

// The numbers before each occurrence of op at the end of a content line.
inline std::vector<std::vector<double>> Operands(const std::string& content, const std::string& op) {
  std::vector<std::vector<double>> found;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (line.size() < op.size() + 1 || line.compare(line.size() - op.size(), op.size(), op) != 0 ||
        (line.size() > op.size() && line[line.size() - op.size() - 1] != ' ')) {
      continue;
    }
    std::vector<double> numbers;
    const std::regex number(R"((^|\s)(-?[0-9]*\.?[0-9]+)(?=\s))");
    for (std::sregex_iterator it(line.begin(), line.end(), number), e; it != e; ++it) {
      numbers.push_back(std::stod((*it)[2]));
    }
    found.push_back(numbers);
  }
  return found;
}

// The strings shown with Tj, escapes kept.
inline std::vector<std::string> Shown(const std::string& content) {
  std::vector<std::string> shown;
  const std::regex tj(R"(\((.*)\)Tj)");
  for (std::sregex_iterator it(content.begin(), content.end(), tj), e; it != e; ++it) {
    shown.push_back((*it)[1]);
  }
  return shown;
}

}  // namespace quarvel::pdf
