/*
 * Keeps a stream's raw bytes in step with its dictionary. New data ends up in SetStream, which
 * updates Length; SetTo first clears the old filter entries and names the new filter if it
 * compressed. Data still linked to the loaded file can be dropped and comes back through the owner
 * on the next GetStream.
 */
#include "pdf/syntax/stream.h"

#include <istream>
#include <iterator>

#include "pdf/syntax/dictionary.h"
#include "pdf/syntax/filters.h"
#include "pdf/syntax/structure.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {

bool TPDFStream::DropData() {
  if (!HasSourceLink() || FDropped || FStream.empty()) return false;
  // Swapping with an empty buffer releases the memory, which clear() need not do.
  TBytes().swap(FStream);
  FDropped = true;
  return true;
}

void TPDFStream::Reload() const {
  // Cleared before the owner is asked, so a GetStream call made during the reload returns the
  // empty data instead of recursing.
  FDropped = false;
  FStream = GetOwner()->ReloadStreamData(*this);
}

void TPDFStream::SetStream(TBytes data) {
  FDropped = false;
  // Without ending the link, DropData could discard the new data and a reload would bring back the
  // old bytes.
  FSourcePos = -1;
  FSourceLength = 0;
  FStream = std::move(data);
  const auto length = static_cast<double>(FStream.size());
  if (auto* number = PDFCast<TPDFNumeric>(FDictionary->FindValueByKeyName("Length"))) {
    number->SetTo(length);
  } else {
    FDictionary->Add("Length", GetOwner()->NewNumeric(length));
  }
  SetChanged(true);
}

void TPDFStream::PurgeFilter() {
  // Parameters and the decoded length describe the old filter chain; left
  // behind they would be applied to data they do not belong to.
  for (const char* key : {"Filter", "DecodeParms", "DP", "DL"}) FDictionary->PurgeKey(key);
}

void TPDFStream::SetTo(TBytesView data, bool compress) {
  PurgeFilter();
  if (compress) {
    // SetStream receives the deflated bytes, so Length is the encoded size, not the size of data.
    SetStream(filters::DeflateData(data));
    FDictionary->Add("Filter", GetOwner()->NewCommonName("FlateDecode"));
  } else {
    SetStream(TBytes(data));
  }
}

void TPDFStream::SetToTextString(TWideView text, bool compress) {
  SetTo(EncodeTextString(text, 0), compress);
}

void TPDFStream::ReadFromStream(std::istream& input, bool deflate) {
  input.clear();
  input.seekg(0);
  TBytes data{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
  if (data.empty()) {
    // Filter entries stay as they are on this path, since SetTo is not reached.
    SetStream(TBytes());
    return;
  }
  SetTo(data, deflate);
}

void TPDFStream::SetDict(TPDFDictionary* dict) {
  // Passing the current dictionary must do nothing, or Purge would run on the very dictionary
  // being kept.
  if (dict == nullptr || dict == FDictionary) return;
  FDictionary->Purge();
  FDictionary = dict;
  SetChanged(true);
}

TBytes TPDFStream::GetDecodedStream() const { return GetDecodedStreamWithLookup(nullptr); }

TWideText TPDFStream::GetDecodedTextStream() const { return DecodeTextString(GetDecodedStream()); }

bool TPDFStream::HasChild(const TPDFObject* obj) const { return obj != nullptr && obj == FDictionary; }

void TPDFStream::WriteTo(TBytes& out, int depth) const {
  WriteChild(FDictionary, out, depth + 1);
  const TBytes& data = GetStream();
  // The 17 extra bytes are 7 for "stream" with its line end and 10 for "endstream" with the line
  // end before it.
  out.reserve(out.size() + data.size() + 17);
  out += "stream\n";
  out += data;
  out += "\nendstream";
}

bool TPDFStream::HasChangedAt(int depth) const {
  return GetChanged() || ChildChanged(FDictionary, depth + 1);
}

void TPDFStream::ShiftAt(int32_t offset, bool zeroGen, int depth) {
  ShiftChild(FDictionary, offset, zeroGen, depth + 1);
}

}  // namespace quarvel::pdf
