#include "codecs/jbig2_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// jbig2.h uses uint32_t and friends without including their header.
#include <cstdint>

#include "codecs/jbig2dec_calls.h"

#include "base/limits.h"

namespace quarvel::codecs {
namespace {

// A jbig2dec allocator that counts the bytes it has handed out and refuses
// any request that would take the total past the limit. Each block carries
// its size in a header so that free and realloc can count it back.
struct CountingAllocator {
  Jbig2Allocator Base;  // first, so jbig2dec's pointer is ours
  size_t Live;
};

constexpr size_t kBlockHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

CountingAllocator* Owner(Jbig2Allocator* allocator) { return reinterpret_cast<CountingAllocator*>(allocator); }

bool Fits(const CountingAllocator* owner, size_t oldSize, size_t newSize) {
  if (newSize > limits::kMaxJbig2Memory)
    return false;
  return owner->Live - oldSize + newSize <= limits::kMaxJbig2Memory;
}

void* Allocate(Jbig2Allocator* allocator, size_t size) {
  CountingAllocator* owner = Owner(allocator);
  if (!Fits(owner, 0, size))
    return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
  if (!block)
    return nullptr;
  std::memcpy(block, &size, sizeof size);
  owner->Live += size;
  return block + kBlockHeader;
}

void Release(Jbig2Allocator* allocator, void* p) {
  if (!p)
    return;
  auto* block = static_cast<unsigned char*>(p) - kBlockHeader;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  Owner(allocator)->Live -= size;
  std::free(block);
}

void* Reallocate(Jbig2Allocator* allocator, void* p, size_t size) {
  if (!p)
    return Allocate(allocator, size);
  CountingAllocator* owner = Owner(allocator);
  auto* block = static_cast<unsigned char*>(p) - kBlockHeader;
  size_t oldSize;
  std::memcpy(&oldSize, block, sizeof oldSize);
  if (!Fits(owner, oldSize, size))
    return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kBlockHeader));
  if (!grown)
    return nullptr;
  std::memcpy(grown, &size, sizeof size);
  owner->Live = owner->Live - oldSize + size;
  return grown + kBlockHeader;
}

// The first warning or fatal error jbig2dec reported.
struct Messages {
  char First[256];
};

void KeepFirstMessage(void* data, const char* msg, Jbig2Severity severity, uint32_t) {
  auto* messages = static_cast<Messages*>(data);
  if (severity < JBIG2_SEVERITY_WARNING || messages->First[0] != '\0' || msg == nullptr)
    return;
  const size_t n = std::min(std::strlen(msg), sizeof messages->First - 1);
  std::memcpy(messages->First, msg, n);
  messages->First[n] = '\0';
}

// Frees jbig2dec's objects in the order they depend on each other: the
// page belongs to the page context, which reads through the globals.
struct Contexts {
  Jbig2Ctx* GlobalsParser = nullptr;  // until handed to the global context
  Jbig2GlobalCtx* Globals = nullptr;
  Jbig2Ctx* Page = nullptr;
  ::Jbig2Image* Image = nullptr;

  ~Contexts() {
    if (Image)
      jbig2_release_page(Page, Image);
    if (Page)
      jbig2_ctx_free(Page);
    if (Globals)
      jbig2_global_ctx_free(Globals);
    if (GlobalsParser)
      jbig2_ctx_free(GlobalsParser);
  }
};

}  // namespace

bool DecodeJbig2(std::span<const uint8_t> data, std::span<const uint8_t> globals, Jbig2Image& image,
                 std::string* error) {
  image = Jbig2Image();
  // Declared before the contexts, which hand memory back to it when freed.
  CountingAllocator allocator{{Allocate, Release, Reallocate}, 0};
  Messages messages{};
  auto fail = [&](const char* fallback) {
    if (error)
      *error = messages.First[0] ? messages.First : fallback;
    image = Jbig2Image();
    return false;
  };

  Contexts contexts;
  if (!globals.empty()) {
    contexts.GlobalsParser =
        jbig2_ctx_new(&allocator.Base, JBIG2_OPTIONS_EMBEDDED, nullptr, KeepFirstMessage, &messages);
    if (!contexts.GlobalsParser)
      return fail("JBIG2 decoder could not be created");
    // Damaged globals still leave whatever segments they did define.
    jbig2_data_in(contexts.GlobalsParser, globals.data(), globals.size());
    contexts.Globals = jbig2_make_global_ctx(contexts.GlobalsParser);
    if (contexts.Globals)
      contexts.GlobalsParser = nullptr;
  }
  contexts.Page =
      jbig2_ctx_new(&allocator.Base, JBIG2_OPTIONS_EMBEDDED, contexts.Globals, KeepFirstMessage, &messages);
  if (!contexts.Page)
    return fail("JBIG2 decoder could not be created");
  if (!data.empty())
    jbig2_data_in(contexts.Page, data.data(), data.size());
  // Streams often end without an end-of-page segment; what the page holds
  // by then is the image.
  jbig2_complete_page(contexts.Page);
  contexts.Image = jbig2_page_out(contexts.Page);
  const ::Jbig2Image* page = contexts.Image;
  if (!page)
    return fail("JBIG2 data has no page");
  if (page->width == 0 || page->height == 0 || !page->data)
    return fail("JBIG2 page is empty");
  if (int64_t(page->width) * int64_t(page->height) > limits::kMaxImagePixels)
    return fail("JBIG2 page is too large");

  const size_t rowBytes = (size_t(page->width) + 7) / 8;
  if (page->stride < rowBytes)
    return fail("JBIG2 page has a short row");
  image.Width = static_cast<int>(page->width);
  image.Height = static_cast<int>(page->height);
  image.Bits.resize(rowBytes * page->height);
  // Bits past the width in each row's last byte are cleared.
  const uint8_t lastMask = static_cast<uint8_t>(0xFF00 >> (((page->width - 1) & 7) + 1));
  for (uint32_t y = 0; y < page->height; ++y) {
    uint8_t* row = image.Bits.data() + size_t(y) * rowBytes;
    std::memcpy(row, page->data + size_t(y) * page->stride, rowBytes);
    row[rowBytes - 1] &= lastMask;
  }
  if (messages.First[0])
    image.Warning = messages.First;
  return true;
}

}  // namespace quarvel::codecs
