// TPDFRendererCore: soft masks. The mask's group (a form XObject) is
// rendered onto a transparent bitmap over the mask's area, with the
// matrix that was current when the mask was set. A luminosity mask
// composites it over its backdrop colour first and takes the luminosity;
// an alpha mask takes the coverage. The transfer function then maps every
// value.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "render/function.h"
#include "render/nested_scope.h"
#include "render/renderer_core.h"
#include "render/shading_colour.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// The backdrop of a luminosity mask: BC in the group's colour space (by
// its number of components when the group names none); black by default.
draw::Argb Backdrop(TPDFDictionary* mask, TPDFDictionary* group, TPDFColorManager& manager,
                    const TPDFObjectAccess& access) {
  const std::vector<double> bc = access.Numbers(access.Entry(mask, "BC"));
  if (bc.empty()) return draw::kBlack;
  TPDFShadingColour colour(&manager, access);
  TPDFObject* space = group != nullptr ? group->FindValueByKeyName("CS") : nullptr;
  TPDFRGBColor rgb;
  if (space != nullptr && colour.Load(space) && colour.Components() == static_cast<int>(bc.size())) {
    rgb = colour.Convert(bc);
  } else if (bc.size() == 1) {
    rgb = {bc[0], bc[0], bc[0]};
  } else if (bc.size() == 3) {
    rgb = {bc[0], bc[1], bc[2]};
  } else if (bc.size() == 4) {
    rgb = manager.CMYK2RGB({bc[0], bc[1], bc[2], bc[3]});
  } else {
    return draw::kBlack;
  }
  const auto channel = [](double v) { return static_cast<uint8_t>(std::lround(ClampNumber(v, 0.0, 1.0, 0.0) * 255)); };
  return draw::MakeRgb(channel(rgb.Red), channel(rgb.Green), channel(rgb.Blue));
}

// The transfer function as a table of the 256 coverage values; nothing
// for the identity (or an unusable function, which counts as it).
std::optional<std::array<uint8_t, 256>> Transfer(TPDFObject* tr, const TPDFObjectAccess& access) {
  if (tr == nullptr || access.Name(tr) == "Identity") return std::nullopt;
  std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(tr, access);
  if (function == nullptr || function->GetInputValueCount() != 1) return std::nullopt;
  std::array<uint8_t, 256> table{};
  std::vector<double> outputs;
  for (int i = 0; i < 256; ++i) {
    const double x[1] = {i / 255.0};
    function->RunFunction(x, outputs);
    const double y = outputs.empty() ? 0.0 : outputs[0];
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(ClampNumber(y, 0.0, 1.0, 0.0) * 255));
  }
  return table;
}

}  // namespace

std::unique_ptr<draw::Mask> TPDFRendererCore::RenderSoftMask(const TPDFSoftMaskState& mask) {
  TPDFDictionary* dict = mask.Dict;
  TPDFObject* rawGroup = dict != nullptr ? dict->FindValueByKeyName("G") : nullptr;
  auto* form = PDFCast<TPDFStream>(FAccess.Resolve(rawGroup));
  if (form == nullptr || mask.Width <= 0 || mask.Height <= 0) return nullptr;
  const bool luminosity = FAccess.Name(FAccess.Entry(dict, "S")) != "Alpha";
  TPDFDictionary* formDict = form->GetDictionary();
  TPDFDictionary* group = TPDFObjectAccess::DictionaryOf(FAccess.Entry(formDict, "Group"));

  std::unique_ptr<draw::Bitmap> bitmap = draw::Bitmap::CreateTransparent(mask.Width, mask.Height);
  std::unique_ptr<draw::Image> image = draw::Image::Create(mask.Width, mask.Height);
  if (bitmap == nullptr || image == nullptr) return nullptr;
  {
    TPDFNestedGuard::TScope scope = FGuard.Enter(form);
    if (!scope.Entered()) throw TPDFRenderError(scope.Message());
    const draw::Matrix shift = draw::Matrix::Translate(-mask.X, -mask.Y);
    draw::Matrix matrix = draw::Multiply(mask.CTM, shift);
    if (const auto m = FAccess.ExactNumbers(formDict->FindValueByKeyName("Matrix"), 6)) {
      const draw::Matrix product = draw::Multiply(draw::Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]}, matrix);
      if (product.IsFinite()) matrix = product;
    }
    TPDFNestedScope nested(*this);
    nested.StartFresh();
    nested.SetParentResources(mask.Resources);
    nested.SetCanvasMat(matrix);
    nested.SetStartMatrix(draw::Multiply(mask.StartMatrix, shift));
    TPDFPicasso surface(*bitmap);
    surface.UseGDIPlusModel(FSettings);
    if (const auto box = FAccess.ExactNumbers(formDict->FindValueByKeyName("BBox"), 4)) {
      const auto& b = *box;
      surface.ClipToRectangle(matrix.Map({b[0], b[1]}), matrix.Map({b[2], b[1]}), matrix.Map({b[2], b[3]}),
                              matrix.Map({b[0], b[3]}));
    }
    RenderContent(surface, TPDFRunSource{.Stream = form, .Container = PDFCast<TPDFIndRef>(rawGroup)});
  }
  for (int y = 0; y < mask.Height; ++y) {
    std::memcpy(image->Row(y), bitmap->Row(y), size_t(mask.Width) * draw::Image::kBytesPerPixel);
  }
  bitmap.reset();
  std::unique_ptr<draw::Mask> coverage =
      luminosity ? draw::Mask::FromLuminosity(*image, Backdrop(dict, group, FColorManager, FAccess))
                 : draw::Mask::FromAlpha(*image);
  if (coverage == nullptr) return nullptr;
  if (const auto table = Transfer(FAccess.Resolve(dict->FindValueByKeyName("TR")), FAccess)) {
    for (int y = 0; y < coverage->height(); ++y) {
      uint8_t* row = coverage->Row(y);
      for (int x = 0; x < coverage->width(); ++x) row[x] = (*table)[row[x]];
    }
  }
  return coverage;
}

}  // namespace quarvel::render
