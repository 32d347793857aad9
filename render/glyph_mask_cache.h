// TPDFGlyphMaskCache: glyph coverage masks by outline, size and sub-pixel
// offset. A renderer keeps one for all its pages, so that each glyph of a
// document is rasterised once per size and offset; keys name outlines that
// the renderer's fonts own, so the cache is emptied whenever those go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "pdf/fonts/glyph_source.h"
#include "platform/draw/mask.h"

namespace quarvel::render {

struct TPDFGlyphMaskKey {
  const pdf::fonts::TGlyphOutline* Outline = nullptr;
  int64_t A = 0, B = 0, C = 0, D = 0;
  int32_t X = 0, Y = 0;  // quarter pixels
  bool Antialias = true;
  bool operator==(const TPDFGlyphMaskKey&) const = default;
};

struct TPDFGlyphMaskHash {
  size_t operator()(const TPDFGlyphMaskKey& k) const;
};

struct TPDFGlyphMask {
  std::unique_ptr<draw::Mask> Mask;  // nullptr: the glyph covers nothing
  int32_t Left = 0, Top = 0;         // of the mask, from the glyph's whole-pixel origin
};

struct TPDFGlyphMaskCache {
  std::unordered_map<TPDFGlyphMaskKey, TPDFGlyphMask, TPDFGlyphMaskHash> Masks;
  size_t Bytes = 0;
  void Clear() {
    Masks.clear();
    Bytes = 0;
  }
};

}  // namespace quarvel::render
