// An engine that records what the automation layer asks of it and fails on
// demand, so the layer's own logic can be tested without documents.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace quarvel::testing {

// Both the instructions for a FakeEngine and its log. The test fills in the outcomes first and
// reads calls afterwards, in the order they were made.
struct EngineScript {
  bool loadSucceeds = true;
  // Used only when loadSucceeds is false.
  int32_t loadError = 401;
  int32_t pages = 5;
  bool formThrows = false;
  bool saveSucceeds = true;
  std::vector<std::string> calls;  // "Load", "Quality 50", "RenderPage 3", "RenderDoc 1-5", ...
};

class FakeEngine : public engine::TxPDF {
 public:
  // Keeps the pointer without owning it, so the script must outlive the engine.
  explicit FakeEngine(EngineScript* s) : s_(s) {}
  int32_t LoadFromFile(const std::u16string&, const std::u16string&) override {
    s_->calls.push_back("Load");
    if (s_->loadSucceeds) return 1;
    // Set on failure only; a successful load leaves the last error code as it was.
    FLastErrorCode = s_->loadError;
    return 0;
  }
  int32_t PageCount() override { return s_->pages; }
  int32_t SetJPEGQuality(int32_t q) override {
    s_->calls.push_back("Quality " + std::to_string(q));
    // The real setter still runs, so the base class holds the quality as well.
    return TxPDF::SetJPEGQuality(q);
  }
  int32_t RenderPageToFile(double dpi, int32_t page, int32_t options, const std::u16string&) override {
    // The resolution is cut to a whole number in the log, so 96.5 reads as 96.
    s_->calls.push_back("RenderPage " + std::to_string(page) + " dpi " + std::to_string(int(dpi)) +
                        " opt " + std::to_string(options));
    return 1;
  }
  int32_t RenderDocumentToFile(double, int32_t first, int32_t last, int32_t, const std::u16string&) override {
    // Only the page range is logged; resolution, options and name are dropped.
    s_->calls.push_back("RenderDoc " + std::to_string(first) + "-" + std::to_string(last));
    return 1;
  }
  int32_t FormFieldCount() override {
    // Lets a test see how an exception from the engine is handled by its caller.
    if (s_->formThrows) throw std::runtime_error("the field list is damaged");
    return 2;
  }
  int32_t SaveToFile(const std::u16string&) override {
    s_->calls.push_back("Save");
    return s_->saveSucceeds ? 1 : 0;
  }
  int32_t FixProducer(const std::u16string&) override {
    s_->calls.push_back("FixProducer");
    return 1;
  }

 private:
  EngineScript* s_;
};

}  // namespace quarvel::testing
