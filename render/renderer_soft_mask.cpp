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

void TPDFRendererCore::RenderSoftMask(TPDFSoftMaskState& mask) {
  TPDFDictionary* dict = mask.Dict;
  TPDFObject* rawGroup = dict != nullptr ? dict->FindValueByKeyName("G") : nullptr;
  auto* form = PDFCast<TPDFStream>(FAccess.Resolve(rawGroup));
  if (form == nullptr || mask.Width <= 0 || mask.Height <= 0) return;
  const bool luminosity = FAccess.Name(FAccess.Entry(dict, "S")) != "Alpha";
  TPDFDictionary* formDict = form->GetDictionary();
  TPDFDictionary* group = TPDFObjectAccess::DictionaryOf(FAccess.Entry(formDict, "Group"));
  const draw::Argb backdrop = luminosity ? Backdrop(dict, group, FColorManager, FAccess) : draw::kBlack;
  const auto transfer = Transfer(FAccess.Resolve(dict->FindValueByKeyName("TR")), FAccess);

  draw::Matrix matrix = mask.CTM;
  if (const auto m = FAccess.ExactNumbers(formDict->FindValueByKeyName("Matrix"), 6)) {
    const draw::Matrix product = draw::Multiply(draw::Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]}, matrix);
    if (product.IsFinite()) matrix = product;
  }
  const auto box = FAccess.ExactNumbers(formDict->FindValueByKeyName("BBox"), 4);
  // Beyond the group's box the mask has the value of an empty group: the
  // backdrop's luminosity, or no alpha, through the transfer function.
  const uint8_t lum = static_cast<uint8_t>(
      (30 * draw::RedOf(backdrop) + 59 * draw::GreenOf(backdrop) + 11 * draw::BlueOf(backdrop) + 50) / 100);
  const uint8_t outside = transfer ? (*transfer)[luminosity ? lum : 0] : (luminosity ? lum : 0);
  // The mask need only cover the box; beyond it, it has the value of an
  // empty group.
  mask.Outside = outside;
  if (box) {
    const auto& b = *box;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const draw::Point corner : {draw::Point{b[0], b[1]}, draw::Point{b[2], b[1]}, draw::Point{b[2], b[3]},
                                     draw::Point{b[0], b[3]}}) {
      const draw::Point p = matrix.Map(corner);
      x0 = first ? p.x : std::min(x0, p.x);
      y0 = first ? p.y : std::min(y0, p.y);
      x1 = first ? p.x : std::max(x1, p.x);
      y1 = first ? p.y : std::max(y1, p.y);
      first = false;
    }
    const double left = std::max<double>(mask.X, std::floor(x0) - 1), top = std::max<double>(mask.Y, std::floor(y0) - 1);
    const double right = std::min<double>(mask.X + mask.Width, std::ceil(x1) + 1);
    const double bottom = std::min<double>(mask.Y + mask.Height, std::ceil(y1) + 1);
    if (!(right > left) || !(bottom > top)) {
      // Nothing of the box is visible: the mask is its outside value
      // everywhere.
      mask.Coverage = draw::Mask::Create(1, 1);
      if (mask.Coverage != nullptr) mask.Coverage->Set(0, 0, outside);
      mask.Width = mask.Height = 1;
      return;
    }
    mask.X = static_cast<int32_t>(left);
    mask.Y = static_cast<int32_t>(top);
    mask.Width = static_cast<int32_t>(right - left);
    mask.Height = static_cast<int32_t>(bottom - top);
  }

  std::unique_ptr<draw::Bitmap> bitmap = draw::Bitmap::CreateTransparent(mask.Width, mask.Height);
  std::unique_ptr<draw::Image> image = draw::Image::Create(mask.Width, mask.Height);
  if (bitmap == nullptr || image == nullptr) return;
  {
    TPDFNestedGuard::TScope scope = FGuard.Enter(form);
    if (!scope.Entered()) throw TPDFRenderError(scope.Message());
    const draw::Matrix shift = draw::Matrix::Translate(-mask.X, -mask.Y);
    const draw::Matrix shifted = draw::Multiply(matrix, shift);
    TPDFNestedScope nested(*this);
    nested.StartFresh();
    nested.SetParentResources(mask.Resources);
    nested.SetCanvasMat(shifted);
    nested.SetStartMatrix(draw::Multiply(mask.StartMatrix, shift));
    TPDFPicasso surface(*bitmap);
    LendPageState(surface);
    surface.UseGDIPlusModel(FSettings);
    if (box) {
      const auto& b = *box;
      surface.ClipToRectangle(shifted.Map({b[0], b[1]}), shifted.Map({b[2], b[1]}), shifted.Map({b[2], b[3]}),
                              shifted.Map({b[0], b[3]}));
    }
    RenderContent(surface, TPDFRunSource{.Stream = form, .Container = PDFCast<TPDFIndRef>(rawGroup)});
  }
  for (int y = 0; y < mask.Height; ++y) {
    std::memcpy(image->Row(y), bitmap->Row(y), size_t(mask.Width) * draw::Image::kBytesPerPixel);
  }
  bitmap.reset();
  std::unique_ptr<draw::Mask> coverage =
      luminosity ? draw::Mask::FromLuminosity(*image, backdrop) : draw::Mask::FromAlpha(*image);
  if (coverage == nullptr) return;
  if (transfer) {
    for (int y = 0; y < coverage->height(); ++y) {
      uint8_t* row = coverage->Row(y);
      for (int x = 0; x < coverage->width(); ++x) row[x] = (*transfer)[row[x]];
    }
  }
  mask.Coverage = std::move(coverage);
}

}  // namespace quarvel::render
