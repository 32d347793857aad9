// TPDFProgressService: progress of a page run, for the window the
// settings name. The renderer owns one, the default below unless another
// is installed.
#pragma once

#include <cstdint>

namespace quarvel::render {

class TPDFProgressService {
 public:
  virtual ~TPDFProgressService() = default;

  // value is 2000 plus the percentage of the page's content read so far;
  // sent only when it rises.
  virtual void Progress(intptr_t window, int32_t message, int32_t data, int32_t value) = 0;
};

// The default: this platform has no window messages to send.
class TPDFBasicProgressService final : public TPDFProgressService {
 public:
  void Progress(intptr_t /*window*/, int32_t /*message*/, int32_t /*data*/, int32_t /*value*/) override {}
};

}  // namespace quarvel::render
