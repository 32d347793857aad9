#include "codecs/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "codecs/jpeg_calls.h"

#include "base/limits.h"

namespace quarvel::codecs {
namespace {

// Rows handed to libjpeg per jpeg_read_scanlines call: enough that the
// per-call overhead vanishes, and at least the largest row group libjpeg
// produces at once (max_v_samp_factor * DCT scaled size, at most 16).
constexpr int kRowBatch = 16;

// Everything libjpeg touches, in one plain struct owned by the caller.
// libjpeg reports fatal errors through error_exit, which jumps back to the
// setjmp of the step that called into it; the steps below therefore hold no
// object with a destructor, and every result they produce is stored here
// rather than in locals that the jump would leave undefined.
struct JpegSession {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  std::jmp_buf jump;
  bool created;
  // The first warning libjpeg emitted, and the fatal error that ended it.
  char warning[JMSG_LENGTH_MAX];
  char error[JMSG_LENGTH_MAX];
  // Rows fully written into the output buffer.
  JDIMENSION rowsDone;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* session = static_cast<JpegSession*>(cinfo->client_data);
  (*cinfo->err->format_message)(cinfo, session->error);
  std::longjmp(session->jump, 1);
}

// libjpeg's emit_message hands only the first warning to output_message
// (at the default trace level); keep its text instead of printing it.
void OutputMessage(j_common_ptr cinfo) {
  auto* session = static_cast<JpegSession*>(cinfo->client_data);
  if (session->warning[0] == '\0')
    (*cinfo->err->format_message)(cinfo, session->warning);
}

void InitSession(JpegSession& session) {
  std::memset(&session, 0, sizeof session);
  session.cinfo.err = jpeg_std_error(&session.err);
  session.err.error_exit = ErrorExit;
  session.err.output_message = OutputMessage;
  session.cinfo.client_data = &session;
}

// Frees libjpeg's state however the steps ended; jpeg_destroy never raises
// an error, so it is safe outside any setjmp.
struct SessionCloser {
  JpegSession& Session;
  ~SessionCloser() {
    if (Session.created)
      jpeg_destroy_decompress(&Session.cinfo);
  }
};

// The steps that call into libjpeg. Each sets its own jump target and
// returns false when libjpeg raised a fatal error (its text in error).

bool StepReadHeader(JpegSession* s, const uint8_t* data, size_t size) {
  if (setjmp(s->jump))
    return false;
  s->created = true;
  jpeg_create_decompress(&s->cinfo);
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

bool StepPrepare(JpegSession* s, int scaleDenom, J_COLOR_SPACE outSpace) {
  if (setjmp(s->jump))
    return false;
  s->cinfo.scale_num = 1;
  s->cinfo.scale_denom = static_cast<unsigned int>(scaleDenom);
  s->cinfo.out_color_space = outSpace;
  jpeg_calc_output_dimensions(&s->cinfo);
  return true;
}

bool StepDecode(JpegSession* s, uint8_t* out, size_t rowBytes) {
  if (setjmp(s->jump))
    return false;
  jpeg_start_decompress(&s->cinfo);
  JSAMPROW rows[kRowBatch];
  const JDIMENSION height = s->cinfo.output_height;
  while (s->cinfo.output_scanline < height) {
    const JDIMENSION first = s->cinfo.output_scanline;
    const JDIMENSION count = height - first < JDIMENSION(kRowBatch) ? height - first : JDIMENSION(kRowBatch);
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = out + (size_t(first) + i) * rowBytes;
    // A memory source never suspends, so no rows means no progress at all.
    if (jpeg_read_scanlines(&s->cinfo, rows, count) == 0)
      break;
    s->rowsDone = s->cinfo.output_scanline;
  }
  return true;
}

// Past one line feed that some writers put between the stream keyword's
// end of line and the data.
std::span<const uint8_t> SkipLeadingLineFeed(std::span<const uint8_t> data) {
  if (data.size() >= 3 && data[0] == '\n' && data[1] == 0xFF && data[2] == 0xD8)
    return data.subspan(1);
  return data;
}

void FillInfo(const jpeg_decompress_struct& cinfo, JpegInfo& info) {
  info.Width = static_cast<int>(cinfo.image_width);
  info.Height = static_cast<int>(cinfo.image_height);
  info.Components = cinfo.num_components;
  info.Adobe = cinfo.saw_Adobe_marker != FALSE;
  info.AdobeTransform = cinfo.saw_Adobe_marker ? cinfo.Adobe_transform : 0;
  info.Progressive = cinfo.progressive_mode != FALSE;
}

void SetError(std::string* error, const char* text) {
  if (error)
    *error = text;
}

}  // namespace

bool ReadJpegInfo(std::span<const uint8_t> data, JpegInfo& info, std::string* error) {
  info = JpegInfo();
  data = SkipLeadingLineFeed(data);
  JpegSession session;
  InitSession(session);
  SessionCloser closer{session};
  if (!StepReadHeader(&session, data.data(), data.size())) {
    SetError(error, session.error);
    return false;
  }
  FillInfo(session.cinfo, info);
  return true;
}

bool DecodeJpeg(std::span<const uint8_t> data, int scale_denom, JpegImage& image, std::string* error) {
  image = JpegImage();
  if (scale_denom != 1 && scale_denom != 2 && scale_denom != 4 && scale_denom != 8) {
    SetError(error, "JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
    return false;
  }
  data = SkipLeadingLineFeed(data);
  JpegSession session;
  InitSession(session);
  SessionCloser closer{session};
  if (!StepReadHeader(&session, data.data(), data.size())) {
    SetError(error, session.error);
    return false;
  }
  jpeg_decompress_struct& cinfo = session.cinfo;
  FillInfo(cinfo, image.Info);

  // Checked before libjpeg allocates anything sized by the frame header.
  if (int64_t(cinfo.image_width) * int64_t(cinfo.image_height) > limits::kMaxImagePixels) {
    SetError(error, "JPEG image is too large");
    return false;
  }
  // libjpeg converts YCbCr to RGB and YCCK to CMYK on the way out; which
  // transform applies it decides from the JFIF and Adobe markers.
  J_COLOR_SPACE outSpace;
  switch (cinfo.num_components) {
    case 1: outSpace = JCS_GRAYSCALE; break;
    case 3: outSpace = JCS_RGB; break;
    case 4: outSpace = JCS_CMYK; break;
    default:
      SetError(error, "JPEG image has an unsupported number of components");
      return false;
  }
  if (!StepPrepare(&session, scale_denom, outSpace)) {
    SetError(error, session.error);
    return false;
  }

  const JDIMENSION width = cinfo.output_width;
  const JDIMENSION height = cinfo.output_height;
  const int components = cinfo.output_components;
  if (width == 0 || height == 0 || components != cinfo.num_components) {
    SetError(error, "JPEG image has no output size");
    return false;
  }
  const size_t rowBytes = size_t(width) * size_t(components);
  image.Samples.resize(rowBytes * height);

  const bool complete = StepDecode(&session, image.Samples.data(), rowBytes);
  const JDIMENSION rows = session.rowsDone;
  if (rows == 0) {
    SetError(error, session.error[0] ? session.error : "JPEG data has no decodable rows");
    image.Samples = std::vector<uint8_t>();
    return false;
  }
  // Rows that damage kept from being decoded repeat the last good one.
  const uint8_t* last = image.Samples.data() + size_t(rows - 1) * rowBytes;
  for (JDIMENSION y = rows; y < height; ++y)
    std::memcpy(image.Samples.data() + size_t(y) * rowBytes, last, rowBytes);

  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.Components = components;
  if (!complete || rows < height)
    image.Warning = session.error[0] ? session.error : "JPEG data ended early";
  else if (session.warning[0])
    image.Warning = session.warning;
  return true;
}

}  // namespace quarvel::codecs
