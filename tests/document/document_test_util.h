// What the document tests share besides the test PDF builder.
#pragma once

#include <string>

#include "pdf/document/document.h"
#include "tests/common/pdf_builder.h"

namespace quarvel::pdf::test {

// The bytes a document saves, or empty when saving fails.
inline std::string SavedText(TPDFDocument& doc) {
  TPDFStringSink sink;
  return doc.SaveToSink(sink) ? sink.Take() : std::string();
}

}  // namespace quarvel::pdf::test
