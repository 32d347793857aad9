// The state behind TPDFFontCollection, shared by its source files (the
// cache in font_collection.cpp, glyph selection in glyph_selection.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/fonts/cmap_registry.h"
#include "pdf/fonts/font_analysis.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_objects.h"

namespace quarvel::pdf::fonts {

struct TPDFFontCollection::TImpl {
  explicit TImpl(pdf::TPDFDocument& document) : Objects(document) {}

  // The record indexed under objNum, or nullptr.
  TPDFFontCollectionData* Find(uint32_t objNum) const;

  TFontObjects Objects;
  TPDFCMapRegistry CMaps;
  TParsedCMaps Parsed;
  // The records in creation order (FFontData).
  std::vector<std::unique_ptr<TPDFFontCollectionData>> Records;
  // Object number -> position in Records, sorted by object number (FMapObjNum
  // and FMapIndex); looked up by binary search.
  std::vector<std::pair<uint32_t, size_t>> Index;
  // Direct dictionaries: the latest record of each, and how many records
  // they made (limits::kMaxDirectFontAnalyses).
  std::map<const pdf::TPDFDictionary*, size_t> DirectLatest;
  size_t DirectAnalyses = 0;
  // FFoundFontData: the current record.
  TPDFFontCollectionData* Current = nullptr;
};

}  // namespace quarvel::pdf::fonts
