// Row-by-row inflating of image samples.
#include "render/image_flate_rows.h"

#include <zlib.h>

#include <algorithm>

#include "base/limits.h"

namespace quarvel::render {

namespace {

// zlib counts in 32-bit units; larger inputs are handed over in slices.
constexpr size_t kMaxZlibSlice = size_t(1) << 30;

}  // namespace

TPDFFlateRows::TPDFFlateRows(pdf::TBytesView compressed) : FCompressed(compressed) {
  Start();
}

TPDFFlateRows::~TPDFFlateRows() {
  if (FStream != nullptr) inflateEnd(FStream);
  delete FStream;
}

void TPDFFlateRows::Start() {
  if (FStream != nullptr) {
    inflateEnd(FStream);
    delete FStream;
    FStream = nullptr;
  }
  FNextRow = 0;
  FProduced = 0;
  FEnded = FCompressed.empty();
  if (FEnded) return;
  FStream = new z_stream{};
  if (inflateInit(FStream) != Z_OK) {
    delete FStream;
    FStream = nullptr;
    FEnded = true;
  }
}

size_t TPDFFlateRows::Inflate(uint8_t* out, size_t count) {
  // The same stopping rules as the whole-stream inflate: the end of the
  // stream or damage keeps what came before it, input used up while zlib
  // wants no more room is a truncated stream, and the decoded-size cap
  // holds over the whole stream.
  count = std::min(count, limits::kMaxDecodedStreamSize - std::min(FProduced, size_t(limits::kMaxDecodedStreamSize)));
  size_t got = 0;
  while (got < count && !FEnded) {
    z_stream& zs = *FStream;
    if (zs.avail_in == 0) {
      const size_t offset = zs.next_in == nullptr ? 0 : static_cast<size_t>(zs.next_in - reinterpret_cast<const Bytef*>(FCompressed.data()));
      const size_t left = FCompressed.size() - offset;
      if (left > 0) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(FCompressed.data())) + offset;
        zs.avail_in = static_cast<uInt>(std::min(left, kMaxZlibSlice));
      }
    }
    const size_t room = std::min(count - got, kMaxZlibSlice);
    if (out != nullptr) {
      zs.next_out = out + got;
    } else {
      FSkip.resize(std::min(room, size_t(64) << 10));
      zs.next_out = FSkip.data();
    }
    const size_t given = out != nullptr ? room : FSkip.size();
    zs.avail_out = static_cast<uInt>(given);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const size_t made = given - zs.avail_out;
    got += made;
    FProduced += made;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      FEnded = true;
      break;
    }
    const size_t offset = static_cast<size_t>(zs.next_in - reinterpret_cast<const Bytef*>(FCompressed.data()));
    const bool inputDone = zs.avail_in == 0 && offset >= FCompressed.size();
    if (zs.avail_out > 0 && (inputDone || rc == Z_BUF_ERROR)) FEnded = true;
  }
  return got;
}

size_t TPDFFlateRows::Read(int y, uint8_t* out, size_t rowBytes) {
  if (y < 0) return 0;
  if (y < FNextRow) Start();
  while (FNextRow < y) {
    // Rows skipped over are inflated and thrown away.
    const size_t got = Inflate(nullptr, rowBytes);
    ++FNextRow;
    if (got < rowBytes) FEnded = true;
  }
  ++FNextRow;
  const size_t got = Inflate(out, rowBytes);
  if (got < rowBytes) FEnded = true;
  return got;
}

bool TPDFFlateRows::InflatesToNothing(pdf::TBytesView compressed) {
  if (compressed.empty()) return true;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return true;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(std::min(compressed.size(), kMaxZlibSlice));
  Bytef first = 0;
  bool nothing = true;
  for (;;) {
    zs.next_out = &first;
    zs.avail_out = 1;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    if (zs.avail_out == 0) {
      nothing = false;
      break;
    }
    if (rc != Z_OK) break;
    // A slice used up without output: only a stream longer than a slice
    // has more to give.
    if (zs.avail_in == 0) break;
  }
  inflateEnd(&zs);
  return nothing;
}

}  // namespace quarvel::render
