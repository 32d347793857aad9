// Flate (zlib) decoding and encoding.
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

namespace {

// zlib counts in 32-bit units; larger buffers are handed over in slices.
constexpr size_t kMaxZlibSlice = size_t(1) << 30;

// Output buffers double up to this size. A stream that inflates to more
// is measured first (on a copy of the inflate state) and its buffer made
// the final size once: doubling a large buffer would hold the old and the
// new one at once, three times the output at the peak.
constexpr size_t kDoublingLimit = size_t(8) << 20;

// First output buffer: room for a typical compression ratio, so that most
// streams inflate without growing.
size_t FirstOutputSize(size_t inputSize, size_t maxOut) {
  const size_t guess = inputSize > kDoublingLimit / 4 ? kDoublingLimit : inputSize * 4;
  return std::min(maxOut, std::max<size_t>(guess, 64 * 1024));
}

// Bytes the stream still inflates to, up to limit: inflates a copy of the
// state (with the input it has not yet been handed) into scratch space.
size_t MeasureRest(z_stream& zs, const Bytef* in, size_t inLeft, size_t limit) {
  z_stream copy{};
  if (inflateCopy(&copy, &zs) != Z_OK) return limit;
  constexpr size_t kScratch = 256 * 1024;
  std::string scratch(kScratch, '\0');
  size_t count = 0;
  while (count < limit) {
    if (copy.avail_in == 0 && inLeft > 0) {
      const size_t slice = std::min(inLeft, kMaxZlibSlice);
      copy.next_in = const_cast<Bytef*>(in);
      copy.avail_in = static_cast<uInt>(slice);
      in += slice;
      inLeft -= slice;
    }
    const size_t room = std::min(kScratch, limit - count);
    copy.next_out = reinterpret_cast<Bytef*>(scratch.data());
    copy.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&copy, Z_NO_FLUSH);
    count += room - copy.avail_out;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    const bool inputDone = copy.avail_in == 0 && inLeft == 0;
    if (copy.avail_out > 0 && (inputDone || rc == Z_BUF_ERROR)) break;
  }
  inflateEnd(&copy);
  return std::min(count, limit);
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
  bool measured = false;

  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= maxOut)
        break;  // the cap: keep what fits
      size_t next = out.size() > maxOut / 2 ? maxOut : out.size() * 2;
      if (next > kDoublingLimit && !measured) {
        measured = true;
        const size_t rest = MeasureRest(zs, in, inLeft, maxOut - produced);
        if (rest == 0)
          break;
        next = produced + rest;
      }
      out.resize(next);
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
  // Decoded streams are kept (a pattern's or form's content, a font
  // program): the working room past the data, at least 64 KB for even the
  // smallest stream, would stay with them.
  if (out.capacity() - produced > std::max<size_t>(produced / 4, 4096))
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
