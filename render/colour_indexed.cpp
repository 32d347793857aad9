// The Indexed colour space.
#include "render/colour_indexed.h"

#include <algorithm>

namespace quarvel::render {

using namespace quarvel::pdf;

// Reads an Indexed array into a base family, a highest index and a flat run of table bytes, then
// looks colours up in those bytes. LoadFromArray comes first: until it succeeds the family is
// cfUnknown and GetColor returns white. The table's length is not compared with hival on loading;
// TableByte covers a short table at each lookup.
bool TPDFIndexedColorSpace::LoadFromArray(TPDFArray* array) {
  if (array == nullptr || array->GetCount() < 4) return false;
  FBaseFamily = DescribeColorSpace(array->GetItem(1), FAccess).DeviceFamily;
  TPDFObject* base = FAccess.Resolve(array->GetItem(1));
  if (auto* baseArray = PDFCast<TPDFArray>(base)) base = baseArray->GetItem(0);
  FBaseColorSpace = FAccess.Name(base);
  FHiVal = FAccess.Integer(array->GetItem(2), 0);
  TPDFObject* lookup = FAccess.Resolve(array->GetItem(3));
  if (auto* stream = PDFCast<TPDFStream>(lookup)) {
    FColorTable = FAccess.DecodeStream(stream);
  } else if (const auto* text = PDFCast<TPDFString>(lookup)) {
    FColorTable = text->AsString();
  } else {
    FColorTable.clear();
  }
  return true;
}

uint8_t TPDFIndexedColorSpace::TableByte(int64_t position) const {
  if (position < 0 || position >= static_cast<int64_t>(FColorTable.size())) return 0;
  return static_cast<uint8_t>(FColorTable[static_cast<size_t>(position)]);
}

TColorRef TPDFIndexedColorSpace::GetColor(int32_t index, const TPDFColorManager& manager) const {
  // The mask makes -1 read as 255 and 256 as 0. With FHiVal 15, index 200 gives entry 15. A
  // negative FHiVal gives a negative entry, whose positions TableByte answers with 0.
  const int64_t entry = std::min<int64_t>(index & 0xFF, FHiVal);
  switch (FBaseFamily) {
    case cfDeviceGray: {
      const uint8_t level = TableByte(entry);
      return MakeColorRef(level, level, level);
    }
    case cfDeviceRGB:
      // Entries lie back to back, so entry 5 takes bytes 15, 16 and 17.
      return MakeColorRef(TableByte(entry * 3), TableByte(entry * 3 + 1), TableByte(entry * 3 + 2));
    case cfDeviceCMYK: {
      const TPDFCMYKColor cmyk{TableByte(entry * 4) / 255.0, TableByte(entry * 4 + 1) / 255.0,
                               TableByte(entry * 4 + 2) / 255.0, TableByte(entry * 4 + 3) / 255.0};
      return manager.RGB2Color(manager.CMYK2RGB(cmyk));
    }
    default:
      break;
  }
  return kColorWhite;
}

}  // namespace quarvel::render
