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
  bool decoded = false;  // Data holds a step's output
  for (; result.StoppedAt < steps.size(); ++result.StoppedAt) {
    const TFilterStep& step = steps[result.StoppedAt];
    TFilterKind kind = GetFilterKind(step.Name);
    if (!IsStreamFilter(kind)) {
      result.StopKind = kind;
      break;
    }
    // Crypt: the data was decrypted before the chain runs.
    if (kind == TFilterKind::fkCrypt)
      continue;
    // A step's input lives while it decodes. The first step reads the
    // caller's data; after it, input and output together stay within the
    // cap, which so bounds the chain's peak and not only each step.
    const std::string_view input = decoded ? std::string_view(result.Data) : data;
    const size_t held = decoded ? result.Data.size() : 0;
    const size_t budget = maxOut > held ? maxOut - held : 0;
    std::string output = RunStep(kind, input, step.Parms, budget);
    if (output.size() >= budget)
      result.Capped = true;
    result.Data = std::move(output);
    decoded = true;
  }
  if (!decoded)
    result.Data.assign(data);
  return result;
}

}  // namespace quarvel::filters
