// TPDFRendererCore: font operands to font resources, each font dictionary
// loaded by the font service once.
#include "render/interp_tokens.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Both entry points, a name operand such as /F1 looked up in the resources and a bare reference,
// end in FontFor. It keys the cache by the resolved dictionary, so two names for one dictionary
// share one load, and a font that cannot be found gives nullptr.
TPDFFontHandle TPDFRendererCore::ResolveFont(TPDFDictionary* resources, TBytesView operand) {
  if (resources == nullptr || operand.empty() || operand[0] != '/') return nullptr;
  TPDFDictionary* fonts = TPDFObjectAccess::DictionaryOf(FAccess.Entry(resources, "Font"));
  if (fonts == nullptr) return nullptr;
  return FontFor(fonts->FindValueByKeyName(ContentName(operand)));
}

TPDFFontHandle TPDFRendererCore::FontByReference(TPDFIndRef* ref) { return FontFor(ref); }

TPDFFontHandle TPDFRendererCore::FontFor(TPDFObject* entry) {
  auto* dict = PDFCast<TPDFDictionary>(FAccess.Resolve(entry));
  if (dict == nullptr) return nullptr;
  // A dictionary seen for the first time gets an empty slot here, which is what triggers the load;
  // the cache keeps ownership of the resource.
  std::unique_ptr<TPDFFontResource>& resource = FFontResources[dict];
  if (resource == nullptr) {
    resource = std::make_unique<TPDFFontResource>();
    resource->Dict = dict;
    resource->Ref = PDFCast<TPDFIndRef>(entry);
    resource->Font = FFonts->LoadFont(dict, resource->Ref);
  }
  return resource.get();
}

}  // namespace quarvel::render
