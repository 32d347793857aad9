// Stream filters: the decoders that turn encoded stream data back into its
// bytes, the predictors that some of them carry, the Flate encoder, and the
// chain runner that applies a list of filters in order.
//
// Everything here works on bytes only. Decoders never throw for bad data:
// damaged, truncated or oversized input gives the bytes decoded up to that
// point. Every decoder that can expand its input stops at an output cap
// (limits::kMaxDecodedStreamSize unless the caller passes a smaller one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/limits.h"

namespace quarvel::filters {

// Values of a filter's parameter dictionary. The defaults are those that
// apply when the dictionary or an entry is absent, so a filter without
// parameters uses a default-constructed record.
struct TPDFFilterParms {
  int32_t Predictor = 1;         // 1 none, 2 TIFF, 10..15 PNG (per-row type byte)
  int32_t Colors = 1;            // components per pixel
  int32_t BitsPerComponent = 8;  // bits per component
  int32_t Columns = 1;           // pixels per row
  int32_t EarlyChange = 1;       // LZW: 1 widens codes one code early, 0 does not
};
using TPDFFlateParms = TPDFFilterParms;
using TPDFLZWParms = TPDFFilterParms;

// What a filter name stands for: the filters the chain runs come first,
// then the image codecs, whose data the chain hands on still encoded to the
// image decoder.
enum class TFilterKind {
  fkFlate,
  fkLZW,
  fkASCII85,
  fkASCIIHex,
  fkRunLength,
  fkCrypt,  // decryption runs before decoding, so the chain passes it over
  fkDCT,
  fkJPX,
  fkJBIG2,
  fkCCITT,
  fkUnknown,
};

// The kind of a filter name, full or abbreviated ("FlateDecode" or "Fl").
// Names compare byte for byte, case-sensitive.
TFilterKind GetFilterKind(std::string_view name);

// True for the kinds that the chain runs (Crypt included, as a no-op).
bool IsStreamFilter(TFilterKind kind);

// True for the image codecs (DCT, JPX, JBIG2, CCITT).
bool IsImageFilter(TFilterKind kind);

// ---- Flate ----

// Inflates zlib-format data. Damaged or truncated data gives the bytes
// inflated before the damage; data without a zlib header gives nothing.
std::string InflateData(std::string_view data,
                        size_t maxOut = limits::kMaxDecodedStreamSize);

// Inflates, then undoes the predictor of parms (see UndoPredictorInPlace).
std::string UndoPredictor(std::string_view data, const TPDFFlateParms& parms,
                          size_t maxOut = limits::kMaxDecodedStreamSize);

// A complete zlib stream of data at zlib's default level; empty for empty
// input.
std::string DeflateData(std::string_view data);

// ---- Predictors ----

// Undoes a TIFF (Predictor 2) or PNG (Predictor >= 10) predictor on decoded
// rows, in place. Parameters that give rows of less than one byte or more
// than limits::kMaxPredictorRowBytes, and predictors other than 2 and
// 10..., leave the data unchanged. A final row that the data does not fill
// is decoded as far as it goes. TIFF rows are undone for 1, 2, 4, 8 and 16
// (big-endian) bits per component and left as they are for other depths.
void UndoPredictorInPlace(std::string& data, const TPDFFilterParms& parms);

// ---- The other decoders ----

// LZW with 9- to 12-bit codes packed most significant bit first; the
// predictor of parms is undone afterwards exactly as for Flate.
std::string DecodeLZW(std::string_view data, const TPDFLZWParms& parms = {},
                      size_t maxOut = limits::kMaxDecodedStreamSize);

// ASCII base-85; ends at "~" or at the first byte that cannot belong to it.
std::string DecodeASCII85(std::string_view data,
                          size_t maxOut = limits::kMaxDecodedStreamSize);

// Hexadecimal pairs; ends at ">". White space is skipped, a pair holding a
// letter that is not a hexadecimal digit gives 0, and an odd final digit is
// completed with 0.
std::string DecodeASCIIHex(std::string_view data,
                           size_t maxOut = limits::kMaxDecodedStreamSize);

// Run lengths: 0-127 copy the next n + 1 bytes, 129-255 repeat the next
// byte 257 - n times, 128 ends the data.
std::string DecodeRunLength(std::string_view data,
                            size_t maxOut = limits::kMaxDecodedStreamSize);

// ---- The chain ----

// One filter of a stream's chain: its name and its parameters.
struct TFilterStep {
  std::string Name;
  TPDFFilterParms Parms;
};

struct TFilterChainResult {
  std::string Data;
  // Index of the first step not run: the step count when every step ran,
  // otherwise the position of an image codec or an unknown filter, whose
  // input Data is.
  size_t StoppedAt = 0;
  // Kind of the step at StoppedAt; fkUnknown also when every step ran
  // (test StoppedAt against the step count first).
  TFilterKind StopKind = TFilterKind::fkUnknown;
  // A step stopped at its share of the cap: Data is cut short.
  bool Capped = false;
};

// Runs the steps in order on data. The chain stops before the first step
// that is an image codec or a name it does not know, and reports where:
// the data it returns is still encoded by that filter. Each step's output
// is capped at maxOut.
TFilterChainResult RunFilterChain(std::string_view data,
                                  std::span<const TFilterStep> steps,
                                  size_t maxOut = limits::kMaxDecodedStreamSize);

}  // namespace quarvel::filters
