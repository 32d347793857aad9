// Filter names and the chain runner.
#include <string>

#include "pdf/syntax/filters.h"

namespace quarvel::filters {

namespace {

struct TFilterName {
  std::string_view Name;
  TFilterKind Kind;
};

// Full names and the abbreviations used in inline images.
constexpr TFilterName kFilterNames[] = {
    {"FlateDecode", TFilterKind::fkFlate},
    {"Fl", TFilterKind::fkFlate},
    {"LZWDecode", TFilterKind::fkLZW},
    {"LZW", TFilterKind::fkLZW},
    {"ASCII85Decode", TFilterKind::fkASCII85},
    {"A85", TFilterKind::fkASCII85},
    {"ASCIIHexDecode", TFilterKind::fkASCIIHex},
    {"AHx", TFilterKind::fkASCIIHex},
    {"RunLengthDecode", TFilterKind::fkRunLength},
    {"RL", TFilterKind::fkRunLength},
    {"Crypt", TFilterKind::fkCrypt},
    {"DCTDecode", TFilterKind::fkDCT},
    {"DCT", TFilterKind::fkDCT},
    {"JPEGDecode", TFilterKind::fkDCT},
    {"JPXDecode", TFilterKind::fkJPX},
    {"JBIG2Decode", TFilterKind::fkJBIG2},
    {"CCITTFaxDecode", TFilterKind::fkCCITT},
    {"CCF", TFilterKind::fkCCITT},
};

std::string RunStep(TFilterKind kind, std::string_view in, const TPDFFilterParms& parms,
                    size_t maxOut) {
  switch (kind) {
    case TFilterKind::fkFlate:
      return UndoPredictor(in, parms, maxOut);
    case TFilterKind::fkLZW:
      return DecodeLZW(in, parms, maxOut);
    case TFilterKind::fkASCII85:
      return DecodeASCII85(in, maxOut);
    case TFilterKind::fkASCIIHex:
      return DecodeASCIIHex(in, maxOut);
    case TFilterKind::fkRunLength:
      return DecodeRunLength(in, maxOut);
    default:
      return std::string(in);
  }
}

}  // namespace

TFilterKind GetFilterKind(std::string_view name) {
  for (const TFilterName& entry : kFilterNames)
    if (entry.Name == name)
      return entry.Kind;
  return TFilterKind::fkUnknown;
}

bool IsStreamFilter(TFilterKind kind) {
  return kind <= TFilterKind::fkCrypt;
}

bool IsImageFilter(TFilterKind kind) {
  return kind >= TFilterKind::fkDCT && kind <= TFilterKind::fkCCITT;
}

TFilterChainResult RunFilterChain(std::string_view data, std::span<const TFilterStep> steps,
                                  size_t maxOut) {
  TFilterChainResult result;
  result.Data.assign(data);
  for (; result.StoppedAt < steps.size(); ++result.StoppedAt) {
    const TFilterStep& step = steps[result.StoppedAt];
    TFilterKind kind = GetFilterKind(step.Name);
    if (!IsStreamFilter(kind)) {
      result.StopKind = kind;
      break;
    }
    // Crypt: the data was decrypted before the chain runs.
    if (kind != TFilterKind::fkCrypt)
      result.Data = RunStep(kind, result.Data, step.Parms, maxOut);
  }
  return result;
}

}  // namespace quarvel::filters
