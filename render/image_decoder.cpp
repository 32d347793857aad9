// TPDFImageDecoder: reading an image's dictionary, running its codec, and
// turning the samples into an image, a stencil or a mask.
#include "render/image_decoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/diagnostics.h"
#include "base/limits.h"
#include "codecs/codecs.h"
#include "pdf/syntax/filters.h"
#include "render/image_colour.h"
#include "render/image_flate_rows.h"
#include "render/image_samples.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

std::span<const uint8_t> Bytes(TBytesView data) {
  return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

// The image codec of a filter list (the last one wins) and its parameters.
struct TCodec {
  filters::TFilterKind Kind = filters::TFilterKind::fkUnknown;
  TPDFDictionary* Parms = nullptr;
  bool Present = false;
};

// Filters that are no image codec are passed over, leaving Present false when none is found. The
// parameters come from the same entry as the codec: Flate then DCT gives fkDCT with the second
// entry's dictionary.
TCodec FindCodec(const TPDFObjectAccess& access, TPDFDictionary* dict) {
  TCodec codec;
  for (const TPDFImageFilter& filter : ImageFilters(access, dict)) {
    const filters::TFilterKind kind = filters::GetFilterKind(filter.Name);
    if (!filters::IsImageFilter(kind)) continue;
    codec.Kind = kind;
    codec.Present = true;
    codec.Parms = filter.Parms;
  }
  return codec;
}

// An object that is no boolean counts as false, so a number 1 as ImageMask does not make a
// stencil.
bool IsTrue(TPDFObject* obj) {
  const auto* value = PDFCast<TPDFBoolean>(obj);
  return value != nullptr && value->AsBoolean();
}

int IntParm(const TPDFObjectAccess& access, TPDFDictionary* parms, TBytesView key, int fallback) {
  return parms == nullptr ? fallback : access.Integer(access.Entry(parms, key), fallback);
}

bool BoolParm(const TPDFObjectAccess& access, TPDFDictionary* parms, TBytesView key, bool fallback) {
  if (parms == nullptr) return fallback;
  const auto* value = PDFCast<TPDFBoolean>(access.Entry(parms, key));
  return value != nullptr ? value->AsBoolean() : fallback;
}

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Samples as one byte a pixel into coverage: for stencils and explicit
// masks a sample equal to painted covers; for soft masks the grey value
// is the coverage.
std::unique_ptr<draw::Mask> CoverageFromGrid(const TPDFSampleGrid& grid, int factor, int painted) {
  TPDFBoxReducer reducer(grid.Width, grid.Height, 1, factor);
  std::unique_ptr<draw::Mask> mask = draw::Mask::Create(reducer.OutWidth(), reducer.OutHeight());
  if (mask == nullptr) return nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(grid.Width));
  // One-bit rows are summed a block of bits at once.
  const bool bits = grid.Bits == 1 && grid.Components == 1 && factor > 1;
  for (int y = 0; y < grid.Height; ++y) {
    const uint8_t* out = nullptr;
    if (const uint8_t* packed = bits ? grid.Row(y) : nullptr) {
      out = reducer.AddBitRow(y, packed, painted == 0 ? 255 : 0, painted == 1 ? 255 : 0);
    } else {
      grid.Unpack(y, row.data());
      for (uint8_t& v : row) v = v == painted ? 255 : 0;
      out = reducer.AddRow(y, row.data());
    }
    if (out != nullptr) {
      std::copy_n(out, reducer.OutWidth(), mask->Row(y / factor));
    }
  }
  return mask;
}

}  // namespace

// Pairs filter names with parameters by position. Missing parameters, or ones that are no
// dictionary, become null, so [Flate DCT] with [null dict] still gives the dictionary to DCT.
// Names beyond kMaxFilterChainLength are dropped.
std::vector<TPDFImageFilter> ImageFilters(const TPDFObjectAccess& access, TPDFDictionary* dict) {
  TPDFObject* filter = access.Entry(dict, "Filter");
  TPDFObject* parms = access.Entry(dict, "DecodeParms");
  if (parms == nullptr) parms = access.Entry(dict, "DP");
  std::vector<TPDFObject*> names, parmList;
  if (auto* array = PDFCast<TPDFArray>(filter)) {
    for (TPDFObject* item : array->Items()) names.push_back(access.Resolve(item));
    if (auto* list = PDFCast<TPDFArray>(parms)) {
      for (TPDFObject* item : list->Items()) parmList.push_back(access.Resolve(item));
    }
  } else if (filter != nullptr) {
    names.push_back(filter);
    parmList.push_back(parms);
  }
  std::vector<TPDFImageFilter> result;
  for (size_t i = 0; i < names.size() && i < limits::kMaxFilterChainLength; ++i) {
    result.push_back({access.Name(names[i]), i < parmList.size() ? PDFCast<TPDFDictionary>(parmList[i]) : nullptr});
  }
  return result;
}

int64_t TPDFDecodedImage::Bytes() const {
  int64_t total = 0;
  if (Stencil != nullptr) total += int64_t(Stencil->stride()) * Stencil->height();
  if (Image != nullptr) total += int64_t(Image->stride()) * Image->height();
  if (SoftMask != nullptr) total += int64_t(SoftMask->stride()) * SoftMask->height();
  return total;
}

namespace {

// A JPEG image's rows, decoded a batch at a time as they are read.
class TPDFJpegRows final : public TPDFRowSource {
 public:
  codecs::JpegRowReader Reader;

  size_t Read(int y, uint8_t* out, size_t rowBytes) override {
    const uint8_t* row = Reader.Row(y);
    if (row == nullptr) return 0;
    const size_t bytes = std::min(rowBytes, static_cast<size_t>(Reader.Width()) * Reader.Components());
    std::copy_n(row, bytes, out);
    return bytes;
  }
};

// A CCITT image's rows, decoded as they are read: a page-sized scan at
// 300 dpi or more then never lies whole in memory. Rows past the data's
// end are white, and samples are black 0 unless BlackIs1, as the whole
// decode gives them.
class TPDFCCITTRows final : public TPDFRowSource {
 public:
  // data is borrowed and outlives the rows. Row 0 is decoded here: false
  // from Usable when not even it comes, with the reason in Error.
  TPDFCCITTRows(TBytesView data, const codecs::CCITTParams& params, int rows)
      : FData(data), FParams(params), FRows(rows) {
    Start();
    FRow.resize(FReader->Stride());
    FHave = FReader->Next(FRow.data()) ? 0 : -1;
  }

  bool Usable() const { return FHave == 0; }
  const std::string& Error() const { return FReader->Error(); }

  size_t Read(int y, uint8_t* out, size_t rowBytes) override {
    if (y < 0 || y >= FRows) return 0;
    if (y < FHave) {
      Start();
      FHave = -1;
    }
    while (FHave < y) {
      // Rows skipped over are decoded and thrown away; past the data's end
      // they stay white.
      if (!FReader->Next(FRow.data())) std::fill(FRow.begin(), FRow.end(), uint8_t(0));
      ++FHave;
    }
    const size_t bytes = std::min(rowBytes, FRow.size());
    // The decoder gives 1 for black; as samples black is 0 unless BlackIs1.
    if (FParams.BlackIs1) {
      std::copy_n(FRow.data(), bytes, out);
    } else {
      for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(~FRow[i]);
    }
    return bytes;
  }

 private:
  void Start() { FReader = std::make_unique<codecs::CCITTRowReader>(Bytes(FData), FParams, FRows); }

  TBytesView FData;
  codecs::CCITTParams FParams;
  int FRows;
  std::unique_ptr<codecs::CCITTRowReader> FReader;
  std::vector<uint8_t> FRow;  // row FHave, as the decoder gives it
  int FHave = -1;
};

// A Predictor entry that leaves the data as inflated: absent, or exactly 1.
bool NoPredictor(const TPDFObjectAccess& access, TPDFObject* parms) {
  auto* dict = PDFCast<TPDFDictionary>(access.Resolve(parms));
  if (dict == nullptr) return PDFCast<TPDFArray>(access.Resolve(parms)) == nullptr;
  TPDFObject* predictor = access.Entry(dict, "Predictor");
  return predictor == nullptr || access.Number(predictor) == 1.0;
}

// The stream's one filter is Flate, without a predictor.
bool FlateOnly(const TPDFObjectAccess& access, TPDFDictionary* dict) {
  TPDFObject* filter = access.Entry(dict, "Filter");
  if (auto* list = PDFCast<TPDFArray>(filter)) {
    if (list->GetCount() != 1) return false;
    filter = access.Resolve(list->Items()[0]);
  }
  if (PDFCast<TPDFName>(filter) == nullptr) return false;
  if (filters::GetFilterKind(access.Name(filter)) != filters::TFilterKind::fkFlate) return false;
  for (const char* key : {"DecodeParms", "DP"}) {
    TPDFObject* parms = access.Entry(dict, key);
    if (parms == nullptr) continue;
    if (auto* list = PDFCast<TPDFArray>(parms)) {
      for (TPDFObject* item : list->Items()) {
        if (!NoPredictor(access, item)) return false;
      }
    } else if (!NoPredictor(access, parms)) {
      return false;
    }
  }
  return true;
}

}  // namespace

TPDFImageData ImageStreamData(TPDFRendererCore& core, TPDFStream* stream) {
  const TPDFObjectAccess& access = core.Access();
  TPDFImageData result;
  if (stream == nullptr || !FlateOnly(access, stream->GetDictionary())) {
    result.Bytes = access.DecodeStream(stream);
    return result;
  }
  result.Bytes = access.StoredStream(stream);
  result.Inflated = true;
  // Data that inflates to nothing is reported as the whole-stream decode
  // reports it.
  if (!result.Bytes.empty() && TPDFFlateRows::InflatesToNothing(result.Bytes)) {
    if (diag::TDiagnostics* sink = stream->GetOwner()->Diagnostics()) {
      sink->Warn(diag::TWarningKind::wkStreamDataDamaged, stream->IsIndirect() ? stream->IndObjNum() : -1, -1);
    }
  }
  return result;
}

namespace {

// One load: the dictionary read, the samples decoded.
class TLoad {
 public:
  // The input and the error string are held by reference, so the caller keeps both alive until Run
  // returns.
  TLoad(TPDFRendererCore& core, const TPDFImageInput& input, std::string& error)
      : FCore(core), FAccess(core.Access()), FInput(input), FError(error) {}

  // softMaskOnly makes the image without loading its own masks; stencilOnly treats the samples as
  // a stencil whatever ImageMask says. On false, the error string holds the reason.
  bool Run(TPDFDecodedImage& image, bool softMaskOnly, bool stencilOnly);

 private:
  bool ReadDictionary();
  bool DecodeSamples();
  bool DecodeDCT();
  bool DecodeJPX();
  bool DecodeCCITT();
  bool DecodeJBIG2();
  bool MakeImage(TPDFDecodedImage& image);
  void LoadMasks(TPDFDecodedImage& image);

  TPDFRendererCore& FCore;
  const TPDFObjectAccess& FAccess;
  const TPDFImageInput& FInput;
  std::string& FError;

  int64_t FWidth = 0, FHeight = 0;
  // 0 when the dictionary gives none. The codecs overwrite it with the depth they deliver.
  int FBits = 0;
  bool FImageMask = false;
  TPDFObject* FSpace = nullptr;
  std::vector<double> FDecode;
  TCodec FCodec;
  TPDFSampleGrid FGrid;
  // The codec has already reduced the image by this factor.
  int FCodecReduction = 1;
  // The codec's own colour (JPEG, JPEG 2000) when the dictionary gives
  // none, or gives one of another size.
  int FCodecComponents = 0;
  // A JPEG 2000 image's own opacity, as coverage.
  std::unique_ptr<draw::Mask> FCodecAlpha;
};

bool TLoad::ReadDictionary() {
  TPDFDictionary* dict = FInput.Dict;
  const auto width = FAccess.Number(FAccess.Entry(dict, "Width"));
  const auto height = FAccess.Number(FAccess.Entry(dict, "Height"));
  // The upper bound is the largest int, so the later casts to int fit and FWidth * FHeight stays
  // within 64 bits. A fraction is cut off below: 10.7 counts as 10.
  if (!width || !height || *width < 1 || *height < 1 || *width > 2147483647.0 || *height > 2147483647.0) {
    FError = "an image without a usable Width and Height";
    return false;
  }
  FWidth = static_cast<int64_t>(*width);
  FHeight = static_cast<int64_t>(*height);
  FImageMask = IsTrue(FAccess.Entry(dict, "ImageMask"));
  FBits = FAccess.Integer(FAccess.Entry(dict, "BitsPerComponent"), 0);
  if (FImageMask) FBits = 1;
  FSpace = FAccess.Entry(dict, "ColorSpace");
  FDecode = FAccess.Numbers(FAccess.Entry(dict, "Decode"));
  FCodec = FindCodec(FAccess, dict);
  return true;
}

bool TLoad::DecodeSamples() {
  using filters::TFilterKind;
  if (FCodec.Present) {
    switch (FCodec.Kind) {
      case TFilterKind::fkDCT: return DecodeDCT();
      case TFilterKind::fkJPX: return DecodeJPX();
      case TFilterKind::fkCCITT: return DecodeCCITT();
      case TFilterKind::fkJBIG2: return DecodeJBIG2();
      default: break;
    }
  }
  if (FWidth * FHeight > limits::kMaxImagePixels) {
    FError = "an image of " + SizeText(FWidth, FHeight) + " pixels (beyond " + limits::kMaxImagePixels.Name + ")";
    return false;
  }
  if (FBits != 1 && FBits != 2 && FBits != 4 && FBits != 8 && FBits != 16) {
    FError = "an image of " + std::to_string(FBits) + " bits per component";
    return false;
  }
  FGrid.Width = static_cast<int>(FWidth);
  FGrid.Height = static_cast<int>(FHeight);
  FGrid.Bits = FBits;
  if (FInput.Inflated) {
    FGrid.Rows = std::make_unique<TPDFFlateRows>(FInput.Data);
  } else {
    FGrid.View = FInput.Data;
  }
  return true;
}

bool TLoad::DecodeDCT() {
  const auto data = Bytes(FInput.Data);
  codecs::JpegInfo info;
  std::string error;
  if (!codecs::ReadJpegInfo(data, info, &error)) {
    FError = "JPEG data that cannot be read: " + error;
    return false;
  }
  if (int64_t(info.Width) * info.Height > limits::kMaxImagePixels) {
    FError = "a JPEG image of " + SizeText(info.Width, info.Height) + " pixels (beyond " +
             limits::kMaxImagePixels.Name + ")";
    return false;
  }
  // libjpeg scales by 1/2, 1/4 or 1/8 while decoding: the largest that
  // still gives a sample per device pixel.
  int denom = 1;
  const double dw = FInput.DeviceWidth, dh = FInput.DeviceHeight;
  if (dw > 0 && dh > 0) {
    for (int d : {8, 4, 2}) {
      if ((info.Width + d - 1) / d >= dw && (info.Height + d - 1) / d >= dh) {
        denom = d;
        break;
      }
    }
  }
  // Rows are decoded while the image is made from them, so the decoded
  // samples never lie whole in memory beside the image.
  auto rows = std::make_unique<TPDFJpegRows>();
  if (!rows->Reader.Open(data, denom, &error)) {
    FError = "JPEG data that cannot be decoded: " + error;
    return false;
  }
  const codecs::JpegRowReader& jpeg = rows->Reader;
  FCodecReduction = denom;
  FCodecComponents = jpeg.Components();
  // CMYK samples are ink values as the Decode array reads them, Adobe
  // marker or not: files whose samples are stored inverted say so with a
  // Decode of [1 0 1 0 1 0 1 0].
  FGrid.Width = jpeg.Width();
  FGrid.Height = jpeg.Height();
  FGrid.Components = jpeg.Components();
  FGrid.Bits = 8;
  FGrid.RowBytes = static_cast<size_t>(jpeg.Width()) * jpeg.Components();
  FGrid.Rows = std::move(rows);
  FBits = 8;
  return true;
}

bool TLoad::DecodeJPX() {
  const auto data = Bytes(FInput.Data);
  codecs::JpxInfo info;
  std::string error;
  if (!codecs::ReadJpxInfo(data, info, &error)) {
    FError = "JPEG 2000 data that cannot be read: " + error;
    return false;
  }
  if (int64_t(info.Width) * info.Height > limits::kMaxImagePixels) {
    FError = "a JPEG 2000 image of " + SizeText(info.Width, info.Height) + " pixels (beyond " +
             limits::kMaxImagePixels.Name + ")";
    return false;
  }
  int reduce = 0;
  const double dw = FInput.DeviceWidth, dh = FInput.DeviceHeight;
  if (dw > 0 && dh > 0) {
    // Each step halves the size while both sides still cover the device size and a level remains:
    // 1000 pixels for 200 on the device go to 500 and 250, stop before 125, and FCodecReduction
    // becomes 4.
    while (reduce + 1 < info.Levels && (info.Width >> (reduce + 1)) >= dw && (info.Height >> (reduce + 1)) >= dh) {
      ++reduce;
    }
  }
  codecs::JpxImage jpx;
  if (!codecs::DecodeJpx(data, reduce, jpx, &error)) {
    FError = "JPEG 2000 data that cannot be decoded: " + error;
    return false;
  }
  FCodecReduction = 1 << reduce;
  int colour = jpx.Components - (jpx.HasAlpha ? 1 : 0);
  // An image whose sole channel is opacity keeps it as colour; the counts are then equal and no
  // mask is split off.
  if (colour < 1) colour = 1;
  FCodecComponents = colour;
  FGrid.Width = jpx.Width;
  FGrid.Height = jpx.Height;
  FGrid.Components = colour;
  FGrid.Bits = 8;
  FGrid.RowBytes = static_cast<size_t>(jpx.Width) * colour;
  if (colour == jpx.Components) {
    FGrid.Owned = std::move(jpx.Samples);
  } else {
    // Split the opacity channel off into a coverage mask.
    FGrid.Owned.resize(FGrid.RowBytes * jpx.Height);
    // If the mask cannot be made, the loop still copies the colours and the image goes on without
    // its own opacity.
    FCodecAlpha = draw::Mask::Create(jpx.Width, jpx.Height);
    const size_t pixels = static_cast<size_t>(jpx.Width) * jpx.Height;
    for (size_t i = 0; i < pixels; ++i) {
      // Pixels are interleaved with opacity right after the colours: with four components, pixel i
      // starts at 4 * i, its three colours go to 3 * i, and sample 4 * i + 3 goes to the mask.
      std::copy_n(&jpx.Samples[i * jpx.Components], colour, &FGrid.Owned[i * colour]);
      if (FCodecAlpha != nullptr) {
        FCodecAlpha->Row(static_cast<int>(i / jpx.Width))[i % jpx.Width] =
            jpx.Samples[i * jpx.Components + colour];
      }
    }
  }
  FBits = 8;
  return true;
}

bool TLoad::DecodeCCITT() {
  if (FBits != 0 && FBits != 1) {
    FError = "CCITT data of " + std::to_string(FBits) + " bits per component";
    return false;
  }
  FBits = 1;
  codecs::CCITTParams params;
  TPDFDictionary* parms = FCodec.Parms;
  params.K = IntParm(FAccess, parms, "K", 0);
  params.Columns = IntParm(FAccess, parms, "Columns", 1728);
  params.Rows = IntParm(FAccess, parms, "Rows", 0);
  params.EncodedByteAlign = BoolParm(FAccess, parms, "EncodedByteAlign", false);
  params.EndOfLine = BoolParm(FAccess, parms, "EndOfLine", false);
  params.EndOfBlock = BoolParm(FAccess, parms, "EndOfBlock", true);
  params.BlackIs1 = BoolParm(FAccess, parms, "BlackIs1", false);
  params.DamagedRowsBeforeError = IntParm(FAccess, parms, "DamagedRowsBeforeError", 0);
  if (params.Columns < 1 || int64_t(params.Columns) * FHeight > limits::kMaxImagePixels) {
    FError = "a CCITT image of " + SizeText(params.Columns, FHeight) + " pixels";
    return false;
  }
  auto rows = std::make_unique<TPDFCCITTRows>(FInput.Data, params, static_cast<int>(FHeight));
  if (!rows->Usable()) {
    FError = "CCITT data that cannot be decoded" + (rows->Error().empty() ? std::string() : ": " + rows->Error());
    return false;
  }
  FGrid.Width = params.Columns;
  FGrid.Height = static_cast<int>(FHeight);
  FGrid.Bits = 1;
  FGrid.RowBytes = (static_cast<size_t>(params.Columns) + 7) / 8;
  FGrid.Rows = std::move(rows);
  return true;
}

bool TLoad::DecodeJBIG2() {
  TBytes globals;
  // The globals stay empty when there are none, and live until DecodeJbig2 returns because it gets
  // a view of them.
  if (FCodec.Parms != nullptr) {
    if (auto* stream = PDFCast<TPDFStream>(FAccess.Entry(FCodec.Parms, "JBIG2Globals"))) {
      globals = FAccess.DecodeStream(stream);
    }
  }
  codecs::Jbig2Image page;
  std::string error;
  if (!codecs::DecodeJbig2(Bytes(FInput.Data), Bytes(globals), page, &error)) {
    FError = "JBIG2 data that cannot be decoded: " + error;
    return false;
  }
  // jbig2 gives 1 for black; as samples black is 0.
  for (uint8_t& b : page.Bits) b = static_cast<uint8_t>(~b);
  FBits = 1;
  FGrid.Width = page.Width;
  FGrid.Height = page.Height;
  FGrid.Bits = 1;
  FGrid.RowBytes = (static_cast<size_t>(page.Width) + 7) / 8;
  FGrid.Owned = std::move(page.Bits);
  return true;
}

bool TLoad::MakeImage(TPDFDecodedImage& image) {
  TPDFImageColour colour;
  const bool fromCodec = FCodecComponents > 0;
  bool ready = false;
  if (FSpace != nullptr) {
    std::string error;
    ready = colour.Init(FCore, FSpace, FInput.Resources, FBits, error);
    if (!ready && !fromCodec) {
      FError = "an image in " + error;
      return false;
    }
    // A codec whose samples do not fit the space brings its own colour.
    if (ready && fromCodec && colour.Components() != FCodecComponents) ready = false;
  }
  if (!ready) {
    if (!fromCodec) {
      if (FBits != 1) {
        FError = "an image without a colour space";
        return false;
      }
      // JBIG2 and CCITT images are grey when nothing says otherwise.
      colour.InitDevice(FCore, 1, FBits);
    } else {
      colour.InitDevice(FCore, FCodecComponents, 8);
    }
  }
  FGrid.Components = colour.Components();
  if (FGrid.RowBytes == 0) {
    FGrid.RowBytes = SampleRowBytes(FGrid.Width, FGrid.Components, FGrid.Bits);
    if (FGrid.RowBytes == 0) {
      FError = "an image row too long";
      return false;
    }
  }
  colour.SetDecode(FDecode);
  if (!FInput.Inline) {
    if (auto* key = PDFCast<TPDFArray>(FAccess.Entry(FInput.Dict, "Mask"))) colour.SetColourKey(FAccess.Numbers(key));
  }

  const int factor = ReductionFactor(FGrid.Width, FGrid.Height, FInput.DeviceWidth, FInput.DeviceHeight);
  TPDFBoxReducer reducer(FGrid.Width, FGrid.Height, 4, factor);
  image.Image = draw::Image::Create(reducer.OutWidth(), reducer.OutHeight());
  if (image.Image == nullptr) {
    FError = "an image of " + SizeText(reducer.OutWidth(), reducer.OutHeight()) + " pixels that cannot be made";
    return false;
  }
  std::vector<uint8_t> raw(static_cast<size_t>(FGrid.Width) * FGrid.Components);
  std::vector<uint8_t> pixels(static_cast<size_t>(FGrid.Width) * 4);
  if (colour.IsPlainGrey() && factor > 1) {
    // Grey rows are reduced a byte a pixel, then spread into pixels.
    TPDFBoxReducer greyReducer(FGrid.Width, FGrid.Height, 1, factor);
    std::vector<uint8_t> grey(static_cast<size_t>(FGrid.Width));
    // One-bit rows (scans) are summed a block of bits at once.
    const bool bits = FGrid.Bits == 1 && FGrid.Components == 1;
    const uint8_t zero = colour.GreyOf(0), one = colour.GreyOf(1);
    for (int y = 0; y < FGrid.Height; ++y) {
      const uint8_t* out = nullptr;
      if (const uint8_t* packed = bits ? FGrid.Row(y) : nullptr) {
        out = greyReducer.AddBitRow(y, packed, zero, one);
      } else {
        FGrid.Unpack(y, raw.data());
        colour.GreyRow(raw.data(), FGrid.Width, grey.data());
        out = greyReducer.AddRow(y, grey.data());
      }
      if (out != nullptr) {
        uint8_t* row = image.Image->Row(y / factor);
        for (int x = 0; x < greyReducer.OutWidth(); ++x, row += 4) {
          row[0] = row[1] = row[2] = out[x];
          row[3] = 255;
        }
      }
    }
    image.Reduction = factor * FCodecReduction;
    return true;
  }
  if (colour.CanReduceComponents() && factor > 1) {
    // Component values are averaged first and converted at the reduced
    // size: a factor squared fewer conversions.
    const int n = FGrid.Components;
    TPDFBoxReducer valueReducer(FGrid.Width, FGrid.Height, n, factor);
    std::vector<uint8_t> values(raw.size());
    for (int y = 0; y < FGrid.Height; ++y) {
      FGrid.Unpack(y, raw.data());
      colour.MapRow(raw.data(), FGrid.Width, values.data());
      if (const uint8_t* out = valueReducer.AddRow(y, values.data())) {
        colour.ConvertMappedRow(out, valueReducer.OutWidth(), image.Image->Row(y / factor));
      }
    }
    image.Reduction = factor * FCodecReduction;
    return true;
  }
  for (int y = 0; y < FGrid.Height; ++y) {
    FGrid.Unpack(y, raw.data());
    colour.ConvertRow(raw.data(), FGrid.Width, pixels.data());
    if (const uint8_t* out = reducer.AddRow(y, pixels.data())) {
      std::copy_n(out, static_cast<size_t>(reducer.OutWidth()) * 4, image.Image->Row(y / factor));
    }
  }
  image.Reduction = factor * FCodecReduction;
  return true;
}

}  // namespace

bool TLoad::Run(TPDFDecodedImage& image, bool softMaskOnly, bool stencilOnly) {
  if (!ReadDictionary()) return false;
  image.Interpolate = IsTrue(FAccess.Entry(FInput.Dict, "Interpolate"));
  if (stencilOnly) FImageMask = true, FBits = FBits == 0 ? 1 : FBits;
  if (!DecodeSamples()) return false;

  if (FImageMask || stencilOnly) {
    if (FGrid.Bits != 1) {
      FError = "an image mask of " + std::to_string(FGrid.Bits) + " bits per component";
      return false;
    }
    FGrid.Components = 1;
    if (FGrid.RowBytes == 0) FGrid.RowBytes = SampleRowBytes(FGrid.Width, 1, 1);
    // Painted samples are 0, or 1 under a Decode of [1 0].
    const int painted = FDecode.size() >= 2 && FDecode[0] > FDecode[1] ? 1 : 0;
    const int factor = ReductionFactor(FGrid.Width, FGrid.Height, FInput.DeviceWidth, FInput.DeviceHeight);
    image.Stencil = CoverageFromGrid(FGrid, factor, painted);
    if (image.Stencil == nullptr) {
      FError = "an image mask of " + SizeText(FGrid.Width, FGrid.Height) + " pixels that cannot be made";
      return false;
    }
    image.Reduction = factor * FCodecReduction;
    return true;
  }

  if (!MakeImage(image)) return false;
  // The samples are in the image now; a mask decoded next does not have
  // them beside its own.
  FGrid = TPDFSampleGrid{};
  if (softMaskOnly) return true;
  if (!FInput.Inline) LoadMasks(image);
  if (image.SoftMask == nullptr && FCodecAlpha != nullptr) image.SoftMask = std::move(FCodecAlpha);
  return true;
}

void TLoad::LoadMasks(TPDFDecodedImage& image) {
  // A soft mask wins over Mask; a mask that cannot be decoded leaves the
  // image unmasked.
  TPDFStream* maskStream = PDFCast<TPDFStream>(FAccess.Entry(FInput.Dict, "SMask"));
  const bool soft = maskStream != nullptr;
  if (!soft) maskStream = PDFCast<TPDFStream>(FAccess.Entry(FInput.Dict, "Mask"));
  if (maskStream == nullptr) return;
  const TPDFImageData data = ImageStreamData(FCore, maskStream);
  TPDFImageInput input;
  input.Dict = maskStream->GetDictionary();
  input.Data = data.Bytes;
  input.Inflated = data.Inflated;
  input.DeviceWidth = FInput.DeviceWidth;
  input.DeviceHeight = FInput.DeviceHeight;
  std::string error;
  TLoad load(FCore, input, error);
  TPDFDecodedImage mask;
  if (!load.Run(mask, soft, !soft)) return;
  if (!soft) {
    image.SoftMask = std::move(mask.Stencil);
    return;
  }
  if (mask.Image == nullptr) return;
  // A soft mask's grey is its coverage.
  image.SoftMask = draw::Mask::FromLuminosity(*mask.Image, draw::kBlack);
}

// A new TLoad serves each image, so no decoding state is carried over from an earlier one. FError
// is cleared first and keeps the reason when the load fails.
bool TPDFImageDecoder::Load(const TPDFImageInput& input, TPDFDecodedImage& image) {
  FError.clear();
  TLoad load(FCore, input, FError);
  return load.Run(image, false, false);
}

}  // namespace quarvel::render
