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
  // For row-by-row reading: decompression has started; a read gave no row.
  bool started;
  bool stalled;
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

// The next batch of rows, as StepDecode reads them, into out; the rows
// read are those from the scanline before the call to rowsDone.
bool StepBatch(JpegSession* s, uint8_t* out, size_t rowBytes) {
  if (setjmp(s->jump))
    return false;
  if (!s->started) {
    s->started = true;
    jpeg_start_decompress(&s->cinfo);
  }
  JSAMPROW rows[kRowBatch];
  const JDIMENSION height = s->cinfo.output_height;
  const JDIMENSION first = s->cinfo.output_scanline;
  const JDIMENSION count = height - first < JDIMENSION(kRowBatch) ? height - first : JDIMENSION(kRowBatch);
  for (JDIMENSION i = 0; i < count; ++i)
    rows[i] = out + size_t(i) * rowBytes;
  if (count == 0 || jpeg_read_scanlines(&s->cinfo, rows, count) == 0) {
    s->stalled = true;
    return true;
  }
  s->rowsDone = s->cinfo.output_scanline;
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

// The steps both decoders take before the first row: the scale checked,
// the header read (its facts into info when given), the frame size and
// component count checked before libjpeg allocates anything sized by the
// frame header, and decompression prepared. libjpeg converts YCbCr to RGB
// and YCCK to CMYK on the way out; which transform applies it decides from
// the JFIF and Adobe markers.
bool OpenSession(JpegSession& session, std::span<const uint8_t> data, int scale_denom, JpegInfo* info,
                 std::string* error) {
  if (scale_denom != 1 && scale_denom != 2 && scale_denom != 4 && scale_denom != 8) {
    SetError(error, "JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
    return false;
  }
  data = SkipLeadingLineFeed(data);
  InitSession(session);
  if (!StepReadHeader(&session, data.data(), data.size())) {
    SetError(error, session.error);
    return false;
  }
  jpeg_decompress_struct& cinfo = session.cinfo;
  if (info != nullptr) FillInfo(cinfo, *info);
  if (int64_t(cinfo.image_width) * int64_t(cinfo.image_height) > limits::kMaxImagePixels) {
    SetError(error, "JPEG image is too large");
    return false;
  }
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
  if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_components != cinfo.num_components) {
    SetError(error, "JPEG image has no output size");
    return false;
  }
  return true;
}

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
  JpegSession session{};  // zeroed: nothing to free when the scale is refused
  SessionCloser closer{session};
  if (!OpenSession(session, data, scale_denom, &image.Info, error))
    return false;
  jpeg_decompress_struct& cinfo = session.cinfo;

  const JDIMENSION width = cinfo.output_width;
  const JDIMENSION height = cinfo.output_height;
  const int components = cinfo.output_components;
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

struct JpegRowState {
  JpegSession Session;
  bool Open = false;
  std::span<const uint8_t> Data;
  int Denom = 1;
  int Width = 0, Height = 0, Components = 0;
  size_t RowBytes = 0;
  // The batch last read, its first row and its row count.
  std::vector<uint8_t> Batch;
  int BatchFirst = 0, BatchRows = 0;
  // The last row decoded, which the rows that damage kept from being
  // decoded repeat; Ended once no further row comes.
  std::vector<uint8_t> LastGood;
  bool Ended = false;

  void Close() {
    if (Open && Session.created)
      jpeg_destroy_decompress(&Session.cinfo);
    Session.created = false;
    Open = false;
  }
  // Reads the next batch; false once no row came.
  bool NextBatch() {
    const JDIMENSION before = Session.cinfo.output_scanline;
    if (Ended || !StepBatch(&Session, Batch.data(), RowBytes) || Session.stalled) {
      Ended = true;
      return false;
    }
    BatchFirst = static_cast<int>(before);
    BatchRows = static_cast<int>(Session.rowsDone - before);
    std::memcpy(LastGood.data(), Batch.data() + size_t(BatchRows - 1) * RowBytes, RowBytes);
    return true;
  }
};

JpegRowReader::JpegRowReader() : FState(std::make_unique<JpegRowState>()) {}

JpegRowReader::~JpegRowReader() { FState->Close(); }

bool JpegRowReader::Open(std::span<const uint8_t> data, int scale_denom, std::string* error) {
  JpegRowState& st = *FState;
  st.Close();
  st.Ended = false;
  st.BatchFirst = st.BatchRows = 0;
  st.Data = data;
  st.Denom = scale_denom;
  st.Open = true;
  if (!OpenSession(st.Session, data, scale_denom, nullptr, error))
    return false;
  const jpeg_decompress_struct& cinfo = st.Session.cinfo;
  st.Width = static_cast<int>(cinfo.output_width);
  st.Height = static_cast<int>(cinfo.output_height);
  st.Components = cinfo.output_components;
  st.RowBytes = size_t(st.Width) * size_t(st.Components);
  st.Batch.assign(st.RowBytes * kRowBatch, 0);
  st.LastGood.assign(st.RowBytes, 0);
  if (!st.NextBatch()) {
    SetError(error, st.Session.error[0] ? st.Session.error : "JPEG data has no decodable rows");
    return false;
  }
  return true;
}

int JpegRowReader::Width() const { return FState->Width; }
int JpegRowReader::Height() const { return FState->Height; }
int JpegRowReader::Components() const { return FState->Components; }

const uint8_t* JpegRowReader::Row(int y) {
  JpegRowState& st = *FState;
  if (y < 0 || y >= st.Height || st.RowBytes == 0) return nullptr;
  if (y < st.BatchFirst) {
    // Going back: decoded again from the start.
    if (!Open(st.Data, st.Denom)) return nullptr;
  }
  for (;;) {
    if (y < st.BatchFirst + st.BatchRows) return st.Batch.data() + size_t(y - st.BatchFirst) * st.RowBytes;
    if (st.Ended || !st.NextBatch()) return st.LastGood.data();
  }
}

}  // namespace quarvel::codecs
