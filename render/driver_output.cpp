/*
 * Turns a rendered bitmap into file bytes and looks after the file that receives them. The
 * encoders capture resolution and quality by value, so they stay usable after EncoderForOption
 * returns. A TPageFile opens its file on construction and is finished once, by Commit or Discard;
 * FDone records that, and the destructor discards a file that was not finished.
 */
#include "render/driver_output.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <cmath>

#include "output/jpeg_writer.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/bmp.h"

namespace quarvel::render {

namespace {

// A resolution as a whole number of dots, halves to even, kept within what
// the file headers can hold.
int32_t WholeDots(double value) {
  // The negated test also sends NaN to 0, and the cap below keeps the cast in range even for
  // infinity.
  if (!(value > 0)) return 0;
  return static_cast<int32_t>(std::min(std::nearbyint(value), 2147483647.0));
}

}  // namespace

TPageEncoder EncoderForOption(int32_t option, double scale, int quality) {
  switch (option) {
    case kOutputJPEG:
      return [scale, quality](const draw::Bitmap& bitmap, std::string* error) {
        output::JpegOptions options;
        options.quality = quality;
        options.dpi = WholeDots(scale);
        return output::EncodeJpeg(output::PixelsOf(bitmap), options, error);
      };
    case kOutputBMP:
      return [scale](const draw::Bitmap& bitmap, std::string*) -> TEncodedPage {
        // Pixels per metre, truncated.
        const double perMetre = std::trunc(scale * 1000 / 25.4);
        // 96 dots per inch gives 96000 / 25.4 = 3779.5, stored as 3779; a value outside the range
        // is stored as 0.
        return draw::EncodeBmp(bitmap, perMetre > 0 && perMetre < 2147483647.0 ? int32_t(perMetre) : 0);
      };
    default:
      return [](const draw::Bitmap&, std::string*) -> TEncodedPage { return std::vector<uint8_t>(); };
  }
}

namespace {

// The system's text for the error number the last failed call left.
std::string LastSystemReason(int error) {
  return error != 0 ? std::generic_category().message(error) : std::string("unknown reason");
}

}  // namespace

TPageFile::TPageFile(std::filesystem::path path) : FPath(std::move(path)) {
  // Cleared first so that an error number left by an earlier call is not reported as the reason.
  errno = 0;
  FStream.open(FPath, std::ios::binary | std::ios::out | std::ios::trunc);
  FCreated = FStream.is_open();
  if (!FCreated) FReason = LastSystemReason(errno);
}

TPageFile::~TPageFile() {
  if (!FDone) Discard();
}

bool TPageFile::Commit(const std::vector<uint8_t>& bytes) {
  if (FDone) return false;
  errno = 0;
  FStream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a write error may surface only here; the stream is
  // therefore tested afterwards.
  FStream.close();
  if (!FStream) {
    // Read before Discard, whose own file calls may change errno.
    FReason = LastSystemReason(errno);
    Discard();
    return false;
  }
  FDone = true;
  return true;
}

void TPageFile::Discard() {
  if (FDone) return;
  FDone = true;
  FStream.close();
  std::error_code ignored;
  // If opening failed, whatever already exists at the path is left in place. The error code
  // overload keeps a failed removal from throwing out of the destructor.
  if (FCreated) std::filesystem::remove(FPath, ignored);
}

}  // namespace quarvel::render
