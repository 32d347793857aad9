// Flate (zlib) decoding and encoding.
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

namespace {

// zlib counts in 32-bit units; larger buffers are handed over in slices.
constexpr size_t kMaxZlibSlice = size_t(1) << 30;

// First output buffer: room for a typical compression ratio, so that most
// streams inflate without growing; later growth doubles the buffer.
size_t FirstOutputSize(size_t inputSize, size_t maxOut) {
  size_t guess = inputSize > (SIZE_MAX / 4) ? SIZE_MAX : inputSize * 4;
  return std::min(maxOut, std::max<size_t>(guess, 64 * 1024));
}

}  // namespace

std::string InflateData(std::string_view data, size_t maxOut) {
  std::string out;
  if (data.empty() || maxOut == 0)
    return out;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return out;

  const auto* in = reinterpret_cast<const Bytef*>(data.data());
  size_t inLeft = data.size();
  size_t produced = 0;
  out.resize(FirstOutputSize(data.size(), maxOut));

  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= maxOut)
        break;  // the cap: keep what fits
      out.resize(out.size() > maxOut / 2 ? maxOut : out.size() * 2);
    }
    if (zs.avail_in == 0 && inLeft > 0) {
      size_t slice = std::min(inLeft, kMaxZlibSlice);
      zs.next_in = const_cast<Bytef*>(in);
      zs.avail_in = static_cast<uInt>(slice);
      in += slice;
      inLeft -= slice;
    }
    size_t room = std::min(out.size() - produced, kMaxZlibSlice);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(room);
    int rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc != Z_OK && rc != Z_BUF_ERROR)
      break;  // end of stream, or damage: what was inflated stands
    bool inputDone = zs.avail_in == 0 && inLeft == 0;
    if (zs.avail_out > 0 && (inputDone || rc == Z_BUF_ERROR))
      break;  // truncated: all input used and zlib wants no more room
  }
  inflateEnd(&zs);
  out.resize(produced);
  if (out.capacity() - produced > produced + 64 * 1024)
    out.shrink_to_fit();
  return out;
}

std::string UndoPredictor(std::string_view data, const TPDFFlateParms& parms,
                          size_t maxOut) {
  std::string out = InflateData(data, maxOut);
  UndoPredictorInPlace(out, parms);
  return out;
}

std::string DeflateData(std::string_view data) {
  std::string out;
  if (data.empty())
    return out;
  uLong bound = compressBound(static_cast<uLong>(data.size()));
  out.resize(bound);
  uLongf outLen = bound;
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &outLen,
                     reinterpret_cast<const Bytef*>(data.data()),
                     static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK)
    return {};
  out.resize(outLen);
  return out;
}

}  // namespace quarvel::filters
