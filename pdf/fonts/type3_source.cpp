// The Type 3 glyph source: FontMatrix and glyph procedures.
#include "pdf/fonts/type3_source.h"

#include "pdf/fonts/font_objects.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::pdf::fonts {

using namespace quarvel::pdf;

// The pointer is borrowed from FCharProcs. Null means that no entry was loaded under this name; an
// entry that was not a stream gives empty bytes instead.
const TBytes* TPDFType3Rasterizer::GetCharProc(std::string_view name) const {
  const auto it = FCharProcs.find(name);
  return it == FCharProcs.end() ? nullptr : it->second.get();
}

// Loads just the procedures that the encoding names, so other CharProcs entries cannot be found
// through GetCharProc.
void TPDFType3Rasterizer::LoadFromPDFDict(TFontObjects& objects, TPDFDictionary* dict,
                                          const std::array<std::string, 256>& encoding) {
  FDict = dict;
  if (const TPDFArray* matrix = objects.ArrayEntry(dict, "FontMatrix"); matrix != nullptr && matrix->GetCount() == 6) {
    // Values are gathered aside and stored after all six proved to be numbers, so a bad entry
    // leaves the previous matrix whole.
    TMatrix values{};
    bool numbers = true;
    for (size_t i = 0; i < 6 && numbers; ++i) {
      const std::optional<double> value = objects.Number(matrix->Items()[i]);
      numbers = value.has_value();
      if (numbers) values[i] = *value;
    }
    if (numbers) FFontMatrix = values;
  }
  const TPDFDictionary* procs = objects.DictEntry(dict, "CharProcs");
  if (procs == nullptr) return;
  static const auto kEmpty = std::make_shared<const TBytes>();
  for (const std::string& name : encoding) {
    // Several codes may share a glyph name; its stream is fetched once.
    if (name.empty() || FCharProcs.contains(name)) continue;
    const int index = procs->FindIndexByKeyName(name);
    if (index < 0) continue;
    auto* stream = PDFCast<TPDFStream>(objects.Resolve(procs->GetEntry(index).Value));
    FCharProcs.emplace(name, stream != nullptr ? objects.Data(stream) : kEmpty);
  }
}

}  // namespace quarvel::pdf::fonts
