#include "codecs/jpx_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs/openjpeg_calls.h"

#include "base/limits.h"

namespace quarvel::codecs {
namespace {

// Samples of all codestream components together, at the decoded
// resolution, before anything is decoded: OpenJPEG allocates 32 bits per
// sample for every component the SIZ marker declares (up to 16384), so a
// few header bytes could otherwise ask for terabytes. Five full-size
// components cover CMYK with an opacity channel at the largest image size.
constexpr int64_t kMaxJpxComponentSamples = int64_t(5) * limits::kMaxImagePixels;

constexpr uint8_t kCodestreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};

bool StartsWith(std::span<const uint8_t> data, const uint8_t* prefix, size_t size) {
  return data.size() >= size && std::memcmp(data.data(), prefix, size) == 0;
}

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Calls visit(type, body) for each box in data until it returns true; a box
// whose length runs past the data ends the walk. Every box advances at
// least its 8-byte header, so the walk ends.
template <class Visit>
bool ForEachBox(std::span<const uint8_t> data, Visit visit) {
  size_t pos = 0;
  while (data.size() - pos >= 8) {
    const uint8_t* p = data.data() + pos;
    uint64_t length = ReadU32(p);
    const uint32_t type = ReadU32(p + 4);
    size_t header = 8;
    if (length == 1) {
      if (data.size() - pos < 16)
        return false;
      length = uint64_t(ReadU32(p + 8)) << 32 | ReadU32(p + 12);
      header = 16;
    } else if (length == 0) {
      length = data.size() - pos;  // the last box runs to the end
    }
    if (length < header || length > data.size() - pos)
      return false;
    if (visit(type, data.subspan(pos + header, size_t(length) - header)))
      return true;
    pos += size_t(length);
  }
  return false;
}

constexpr uint32_t BoxType(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
         uint8_t(name[3]);
}

// The colour space a JP2 file's first colour box ("colr") names by
// enumeration; OpenJPEG applies it to the image only while decoding.
JpxColorSpace Jp2EnumeratedColorSpace(std::span<const uint8_t> data) {
  JpxColorSpace space = JpxColorSpace::kUnknown;
  ForEachBox(data, [&](uint32_t type, std::span<const uint8_t> body) {
    if (type != BoxType("jp2h"))
      return false;
    ForEachBox(body, [&](uint32_t inner, std::span<const uint8_t> colr) {
      if (inner != BoxType("colr"))
        return false;
      // METH, PREC, APPROX, then EnumCS when METH is 1.
      if (colr.size() >= 7 && colr[0] == 1) {
        switch (ReadU32(colr.data() + 3)) {
          case 16: space = JpxColorSpace::kRGB; break;
          case 17: space = JpxColorSpace::kGray; break;
          case 18: space = JpxColorSpace::kYCC; break;
          case 12: space = JpxColorSpace::kCMYK; break;
          default: break;
        }
      }
      return true;
    });
    return true;
  });
  return space;
}

// The encoded bytes as an OpenJPEG input stream.
struct MemoryReader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* reader = static_cast<MemoryReader*>(user);
  const size_t left = reader->Size - reader->Pos;
  if (left == 0)
    return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, left);
  std::memcpy(buffer, reader->Data + reader->Pos, n);
  reader->Pos += n;
  return n;
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
  auto* reader = static_cast<MemoryReader*>(user);
  if (count < 0) {
    const uint64_t back = uint64_t(-(count + 1)) + 1;
    if (back > reader->Pos)
      return -1;
    reader->Pos -= size_t(back);
    return count;
  }
  const size_t left = reader->Size - reader->Pos;
  if (left == 0 && count > 0)
    return -1;
  const size_t n = uint64_t(count) < left ? size_t(count) : left;
  reader->Pos += n;
  return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekTo(OPJ_OFF_T offset, void* user) {
  auto* reader = static_cast<MemoryReader*>(user);
  if (offset < 0 || uint64_t(offset) > reader->Size)
    return OPJ_FALSE;
  reader->Pos = size_t(offset);
  return OPJ_TRUE;
}

// OpenJPEG's messages: warnings and information are dropped, the first
// error text is kept (without its line end) to explain a failure.
struct Messages {
  char FirstError[256];
};

void IgnoreMessage(const char*, void*) {}

void KeepFirstError(const char* text, void* user) {
  auto* messages = static_cast<Messages*>(user);
  if (messages->FirstError[0] != '\0' || text == nullptr)
    return;
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
    --n;
  n = std::min(n, sizeof messages->FirstError - 1);
  std::memcpy(messages->FirstError, text, n);
  messages->FirstError[n] = '\0';
}

// A decoder over one span: the codec, its stream and the image it reads,
// freed together.
class Session {
 public:
  explicit Session(std::span<const uint8_t> data) : reader_{data.data(), data.size(), 0} {
    std::memset(&messages_, 0, sizeof messages_);
  }
  ~Session() {
    if (image_)
      opj_image_destroy(image_);
    if (codec_)
      opj_destroy_codec(codec_);
    if (stream_)
      opj_stream_destroy(stream_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the codec for the data's format and reads the main header.
  bool ReadHeader(std::span<const uint8_t> data) {
    OPJ_CODEC_FORMAT format;
    if (StartsWith(data, kCodestreamStart, sizeof kCodestreamStart))
      format = OPJ_CODEC_J2K;
    else if (StartsWith(data, kJp2Signature, sizeof kJp2Signature))
      format = OPJ_CODEC_JP2;
    else
      return Fail("not JPEG 2000 data");

    codec_ = opj_create_decompress(format);
    if (!codec_)
      return Fail("JPEG 2000 decoder could not be created");
    opj_set_info_handler(codec_, IgnoreMessage, nullptr);
    opj_set_warning_handler(codec_, IgnoreMessage, nullptr);
    opj_set_error_handler(codec_, KeepFirstError, &messages_);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec_, &parameters))
      return Fail("JPEG 2000 decoder could not be set up");

    stream_ = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream_)
      return Fail("JPEG 2000 stream could not be created");
    opj_stream_set_user_data(stream_, &reader_, nullptr);
    opj_stream_set_user_data_length(stream_, reader_.Size);
    opj_stream_set_read_function(stream_, ReadBytes);
    opj_stream_set_skip_function(stream_, SkipBytes);
    opj_stream_set_seek_function(stream_, SeekTo);

    if (!opj_read_header(stream_, codec_, &image_) || !image_)
      return Fail("JPEG 2000 header could not be read");
    if (image_->x1 <= image_->x0 || image_->y1 <= image_->y0 || image_->numcomps == 0)
      return Fail("JPEG 2000 image is empty");
    return true;
  }

  // Resolution levels of the default coding style: the fewest any component
  // has, as a reduction must leave every component one level.
  int Levels() {
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec_);
    if (!info)
      return 1;
    int levels = 0;
    const opj_tccp_info_t* tccp = info->m_default_tile_info.tccp_info;
    if (tccp) {
      for (OPJ_UINT32 i = 0; i < info->nbcomps; ++i) {
        const int n = static_cast<int>(tccp[i].numresolutions);
        if (i == 0 || n < levels)
          levels = n;
      }
    }
    opj_destroy_cstr_info(&info);
    return std::max(levels, 1);
  }

  bool Decode(int reduce) {
    if (reduce > 0 && !opj_set_decoded_resolution_factor(codec_, static_cast<OPJ_UINT32>(reduce)))
      return Fail("JPEG 2000 reduction could not be set");
    if (!opj_decode(codec_, stream_, image_))
      return Fail("JPEG 2000 data could not be decoded");
    // The end marker is optional for what we need; a missing one is not
    // damage to the samples already decoded.
    opj_end_decompress(codec_, stream_);
    return true;
  }

  bool Fail(const char* fallback) {
    if (error_.empty())
      error_ = messages_.FirstError[0] ? std::string(fallback) + ": " + messages_.FirstError : fallback;
    return false;
  }

  opj_image_t* Image() const { return image_; }
  const std::string& Error() const { return error_; }

 private:
  MemoryReader reader_;
  Messages messages_;
  opj_codec_t* codec_ = nullptr;
  opj_stream_t* stream_ = nullptr;
  opj_image_t* image_ = nullptr;
  std::string error_;
};

JpxColorSpace MapColorSpace(OPJ_COLOR_SPACE space) {
  switch (space) {
    case OPJ_CLRSPC_GRAY: return JpxColorSpace::kGray;
    case OPJ_CLRSPC_SRGB: return JpxColorSpace::kRGB;
    case OPJ_CLRSPC_SYCC: return JpxColorSpace::kYCC;
    case OPJ_CLRSPC_CMYK: return JpxColorSpace::kCMYK;
    default: return JpxColorSpace::kUnknown;
  }
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
int64_t CeilDivPow2(int64_t a, int shift) { return (a + (int64_t(1) << shift) - 1) >> shift; }

bool Subsampled(const opj_image_comp_t& comp) { return comp.dx > 1 || comp.dy > 1; }

// sYCC with 8-bit samples centred on 128 to RGB.
void YccToRgb(uint8_t* pixels, size_t count, int stride) {
  auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (size_t i = 0; i < count; ++i, pixels += stride) {
    const double y = pixels[0];
    const double cb = pixels[1] - 128.0;
    const double cr = pixels[2] - 128.0;
    pixels[0] = clamp(y + 1.402 * cr);
    pixels[1] = clamp(y - 0.34414 * cb - 0.71414 * cr);
    pixels[2] = clamp(y + 1.772 * cb);
  }
}

// One source component laid onto the output grid.
struct Plane {
  const opj_image_comp_t* Comp;
  std::vector<uint32_t> Columns;  // output column -> sample column
  std::vector<uint8_t> Table;     // shifted sample -> 8 bits, precisions up to 16
  int64_t Shift = 0;
  int64_t Max = 0;
  int64_t OriginY = 0;  // the component's first row, on the reduced grid

  uint8_t Scale(int32_t raw) const {
    const int64_t v = std::clamp<int64_t>(int64_t(raw) + Shift, 0, Max);
    if (!Table.empty())
      return Table[size_t(v)];
    return static_cast<uint8_t>(v * 255 / Max);
  }
};

}  // namespace

bool IsJpx(std::span<const uint8_t> data) {
  return StartsWith(data, kCodestreamStart, sizeof kCodestreamStart) ||
         StartsWith(data, kJp2Signature, sizeof kJp2Signature);
}

bool ReadJpxInfo(std::span<const uint8_t> data, JpxInfo& info, std::string* error) {
  info = JpxInfo();
  Session session(data);
  if (!session.ReadHeader(data)) {
    if (error)
      *error = session.Error();
    return false;
  }
  const opj_image_t* image = session.Image();
  info.Width = static_cast<int>(std::min<uint64_t>(image->x1 - image->x0, INT32_MAX));
  info.Height = static_cast<int>(std::min<uint64_t>(image->y1 - image->y0, INT32_MAX));
  info.Components = static_cast<int>(image->numcomps);
  info.ColorSpace = MapColorSpace(image->color_space);
  if (info.ColorSpace == JpxColorSpace::kUnknown && StartsWith(data, kJp2Signature, sizeof kJp2Signature))
    info.ColorSpace = Jp2EnumeratedColorSpace(data);
  info.Levels = session.Levels();
  return true;
}

bool DecodeJpx(std::span<const uint8_t> data, int reduce, JpxImage& out, std::string* error) {
  out = JpxImage();
  auto fail = [&](const std::string& text) {
    if (error)
      *error = text;
    out = JpxImage();
    return false;
  };
  Session session(data);
  if (!session.ReadHeader(data))
    return fail(session.Error());

  // The image area from the header, kept before decoding changes it.
  const opj_image_t* header = session.Image();
  const int64_t x0 = header->x0, y0 = header->y0, x1 = header->x1, y1 = header->y1;
  if ((x1 - x0) * (y1 - y0) > limits::kMaxImagePixels)
    return fail("JPEG 2000 image is too large");
  reduce = std::clamp(reduce, 0, session.Levels() - 1);
  int64_t componentSamples = 0;
  for (OPJ_UINT32 c = 0; c < header->numcomps; ++c) {
    const opj_image_comp_t& comp = header->comps[c];
    if (comp.prec < 1 || comp.prec > 31)
      return fail("JPEG 2000 component precision is out of range");
    if (comp.dx == 0 || comp.dy == 0)
      return fail("JPEG 2000 component has no sample spacing");
    const int64_t w = CeilDivPow2(CeilDiv(x1, comp.dx), reduce) - CeilDivPow2(CeilDiv(x0, comp.dx), reduce);
    const int64_t h = CeilDivPow2(CeilDiv(y1, comp.dy), reduce) - CeilDivPow2(CeilDiv(y0, comp.dy), reduce);
    componentSamples += w * h;
    if (componentSamples > kMaxJpxComponentSamples)
      return fail("JPEG 2000 image has too many samples");
  }

  if (!session.Decode(reduce))
    return fail(session.Error());
  const opj_image_t* image = session.Image();

  // The output grid: the image area at the decoded resolution.
  const int64_t left = CeilDivPow2(x0, reduce), top = CeilDivPow2(y0, reduce);
  const int64_t width = CeilDivPow2(x1, reduce) - left;
  const int64_t height = CeilDivPow2(y1, reduce) - top;
  if (width <= 0 || height <= 0)
    return fail("JPEG 2000 image is empty");

  // Colour components in file order, then the first opacity channel.
  std::vector<const opj_image_comp_t*> sources;
  const opj_image_comp_t* alpha = nullptr;
  for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    if (comp.alpha) {
      if (!alpha)
        alpha = &comp;
    } else {
      sources.push_back(&comp);
    }
  }
  const size_t colours = sources.size();
  if (colours == 0)
    return fail("JPEG 2000 image has no colour components");
  if (alpha)
    sources.push_back(alpha);

  const int components = static_cast<int>(sources.size());
  // Palettes can multiply the components after the header was checked.
  if (width * height * components > kMaxJpxComponentSamples)
    return fail("JPEG 2000 palette expands the image too far");

  std::vector<Plane> planes(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const opj_image_comp_t& comp = *sources[i];
    if (!comp.data || comp.w == 0 || comp.h == 0)
      return fail("JPEG 2000 component was not decoded");
    if (comp.prec < 1 || comp.prec > 31 || comp.dx == 0 || comp.dy == 0)
      return fail("JPEG 2000 component precision is out of range");
    Plane& plane = planes[i];
    plane.Comp = &comp;
    plane.Shift = comp.sgnd ? int64_t(1) << (comp.prec - 1) : 0;
    plane.Max = (int64_t(1) << comp.prec) - 1;
    if (comp.prec <= 16) {
      plane.Table.resize(size_t(plane.Max) + 1);
      for (int64_t v = 0; v <= plane.Max; ++v)
        plane.Table[size_t(v)] = static_cast<uint8_t>(v * 255 / plane.Max);
    }
    // Subsampled components repeat each sample over dx by dy output
    // pixels; the index is clipped so a component smaller than its
    // declared share of the grid is never read past its end.
    const int64_t originX = CeilDivPow2(CeilDiv(x0, comp.dx), reduce);
    plane.OriginY = CeilDivPow2(CeilDiv(y0, comp.dy), reduce);
    plane.Columns.resize(size_t(width));
    for (int64_t x = 0; x < width; ++x)
      plane.Columns[size_t(x)] =
          static_cast<uint32_t>(std::clamp<int64_t>((left + x) / comp.dx - originX, 0, int64_t(comp.w) - 1));
  }

  out.Samples.resize(size_t(width) * size_t(height) * size_t(components));
  const size_t rowBytes = size_t(width) * size_t(components);
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = out.Samples.data() + size_t(y) * rowBytes;
    for (size_t c = 0; c < planes.size(); ++c) {
      const Plane& plane = planes[c];
      const opj_image_comp_t& comp = *plane.Comp;
      const int64_t sy = std::clamp<int64_t>((top + y) / comp.dy - plane.OriginY, 0, int64_t(comp.h) - 1);
      const OPJ_INT32* src = comp.data + size_t(sy) * comp.w;
      uint8_t* dst = row + c;
      for (int64_t x = 0; x < width; ++x, dst += components)
        *dst = plane.Scale(src[plane.Columns[size_t(x)]]);
    }
  }

  // sYCC, declared or recognised by its subsampled chroma in a file that
  // names no colour space, becomes RGB.
  OPJ_COLOR_SPACE space = image->color_space;
  const bool unnamed = space == OPJ_CLRSPC_UNKNOWN || space == OPJ_CLRSPC_UNSPECIFIED;
  const bool ycc = colours == 3 && (space == OPJ_CLRSPC_SYCC ||
                                    (unnamed && !Subsampled(*sources[0]) &&
                                     (Subsampled(*sources[1]) || Subsampled(*sources[2]))));
  if (ycc) {
    YccToRgb(out.Samples.data(), size_t(width) * size_t(height), components);
    space = OPJ_CLRSPC_SRGB;
  }

  out.Width = static_cast<int>(width);
  out.Height = static_cast<int>(height);
  out.Components = components;
  out.HasAlpha = alpha != nullptr;
  out.ColorSpace = MapColorSpace(space);
  if (out.ColorSpace == JpxColorSpace::kYCC)
    out.ColorSpace = JpxColorSpace::kUnknown;
  return true;
}

}  // namespace quarvel::codecs
