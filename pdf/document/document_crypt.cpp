/*
 * Reads the Encrypt dictionary into plain values and carries a security handler's cipher over
 * whole object trees in both directions. The values come first, since a handler is built from
 * them; the other entry points then ask that handler for a key by object number and generation,
 * and an empty key lets the data through unchanged. Decryption rewrites a parsed tree in place,
 * while encryption works through copy callbacks so that the tree in memory stays plain. Reading
 * and saving share one test for exempt streams, so data left as stored on the way in is not
 * encrypted on the way out.
 */
#include "pdf/document/document_crypt.h"

#include "pdf/document/object_copy.h"
#include "base/limits.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

const TPDFObject* Value(const TPDFDictionary& dict, TBytesView key) { return dict.FindValueByKeyName(key, true); }

// A missing entry and one of another type both give empty bytes, so callers cannot tell them from
// an empty name.
TBytes NameValue(const TPDFDictionary& dict, TBytesView key) {
  const auto* name = PDFCast<TPDFName>(Value(dict, key));
  return name != nullptr ? name->GetValue() : TBytes();
}

TBytes StringValue(const TPDFDictionary& dict, TBytesView key) {
  const auto* str = PDFCast<TPDFString>(Value(dict, key));
  return str != nullptr ? str->AsString() : TBytes();
}

// Leaves out untouched when the entry is missing or not a number, so the field keeps the default
// it was built with.
void ReadInt(const TPDFDictionary& dict, TBytesView key, int32_t& out) {
  if (const auto* number = PDFCast<TPDFNumeric>(Value(dict, key))) out = number->AsInteger();
}

void ReadCryptFilters(const TPDFDictionary& dict, TPDFEncryptDictData& data) {
  const auto* cf = PDFCast<TPDFDictionary>(Value(dict, "CF"));
  if (cf == nullptr) return;
  for (const TPDFEntry& entry : cf->Entries()) {
    const auto* filter = PDFCast<TPDFDictionary>(FollowRef(entry.Value));
    // One malformed filter is skipped without losing the others.
    if (entry.Key == nullptr || filter == nullptr) continue;
    TPDFCryptFilterData fd;
    fd.CFM = CryptMethodFromName(NameValue(*filter, "CFM"));
    if (const auto* length = PDFCast<TPDFNumeric>(Value(*filter, "Length"))) fd.Length = length->AsInteger();
    data.CF[entry.Key->GetValue()] = fd;
  }
}

bool IsExempt(const TPDFSecurityHandler& handler, const TPDFDictionary& dict) {
  return handler.IsExemptStream(NameValue(dict, "Type"));
}

// What one object's walk reports to.
struct TDecryptReport {
  diag::TDiagnostics* Sink;
  int32_t ObjNum;
};

// Data that decrypts to nothing although it is too short to hold even an
// encrypted empty text (an AES vector and one block) was not encrypted
// data; RC4 never shortens its input.
void CheckDecrypted(const TDecryptReport& report, TBytesView before, TBytesView after) {
  // A 20-byte value that comes out empty is reported. A 32-byte one is not: 16 bytes of vector and
  // a 16-byte block of nothing but padding are a genuine empty text.
  constexpr size_t kSmallestAES = 32;
  if (!before.empty() && after.empty() && before.size() < kSmallestAES) {
    diag::Warn(report.Sink, diag::TWarningKind::wkDecryptFailed, report.ObjNum, -1);
  }
}

// References match none of the branches and are not followed: the object behind one has its own
// number and so needs its own key. Run this once per object, because a second pass would put plain
// data through the cipher again.
void DecryptWalk(const TPDFSecurityHandler& h, const TBytes& key, TPDFObject* obj, int depth,
                 const TDecryptReport& report) {
  if (obj == nullptr) return;
  // Only this branch is given up; what lies below stays encrypted, while its siblings are still
  // walked.
  if (depth > limits::kMaxNestingDepth) {
    diag::LimitHit(report.Sink, limits::kMaxNestingDepth, report.ObjNum, -1);
    return;
  }
  if (auto* str = PDFCast<TPDFString>(obj)) {
    if (!h.EncryptsStrings()) return;
    // Saved here and put back after SetTo, so that decrypting does not count as an edit.
    const bool changed = str->GetChanged();
    TBytes plain = h.Decrypt(key, str->AsString());
    CheckDecrypted(report, str->AsString(), plain);
    str->SetTo(plain);
    str->SetChanged(changed);
  } else if (auto* array = PDFCast<TPDFArray>(obj)) {
    for (TPDFObject* item : array->Items()) DecryptWalk(h, key, item, depth + 1, report);
  } else if (auto* dict = PDFCast<TPDFDictionary>(obj)) {
    for (const TPDFEntry& entry : dict->Entries()) DecryptWalk(h, key, entry.Value, depth + 1, report);
  } else if (auto* stream = PDFCast<TPDFStream>(obj)) {
    TPDFDictionary* streamDict = stream->GetDictionary();
    // The dictionary comes before the exemption test because its strings are encrypted even where
    // the stream's data is not.
    DecryptWalk(h, key, streamDict, depth + 1, report);
    if (IsExempt(h, *streamDict)) return;
    const bool changed = stream->GetChanged();
    const bool dictChanged = streamDict->GetChanged();
    TPDFObject* oldLength = streamDict->FindValueByKeyName("Length");
    const bool lengthChanged = oldLength != nullptr && oldLength->GetChanged();
    TBytes plain = h.Decrypt(key, stream->GetStream());
    CheckDecrypted(report, stream->GetStream(), plain);
    // The plain data is still the file's: read again, it is decrypted
    // again (DecryptStreamData).
    const int64_t linkPos = stream->SourcePos();
    const int64_t linkLength = stream->SourceLength();
    stream->SetStream(std::move(plain));
    stream->SetSourceLink(linkPos, linkLength);
    stream->SetChanged(changed);
    streamDict->SetChanged(dictChanged);
    // Looked up afresh, so nothing depends on oldLength surviving SetStream.
    if (auto* length = streamDict->FindValueByKeyName("Length")) length->SetChanged(lengthChanged);
  }
}

}  // namespace

TPDFEncryptDictData ReadEncryptDict(const TPDFDictionary& trailer) {
  TPDFEncryptDictData data;
  // Fetched without following the reference, whose object number is needed below.
  TPDFObject* entry = trailer.FindValueByKeyName("Encrypt");
  const auto* dict = PDFCast<TPDFDictionary>(FollowRef(entry));
  if (dict == nullptr) {
    data.DictionaryPresent = false;
    return data;
  }
  if (const auto* ref = PDFCast<TPDFIndRef>(entry)) data.DictionaryObjNum = ref->ObjNum();
  data.Filter = NameValue(*dict, "Filter");
  ReadInt(*dict, "V", data.V);
  ReadInt(*dict, "R", data.R);
  ReadInt(*dict, "Length", data.Length);
  ReadInt(*dict, "P", data.P);
  data.O = StringValue(*dict, "O");
  data.U = StringValue(*dict, "U");
  data.OE = StringValue(*dict, "OE");
  data.UE = StringValue(*dict, "UE");
  data.Perms = StringValue(*dict, "Perms");
  if (const auto* em = PDFCast<TPDFBoolean>(Value(*dict, "EncryptMetadata"))) data.EncryptMetadata = em->AsBoolean();
  data.StmF = NameValue(*dict, "StmF");
  data.StrF = NameValue(*dict, "StrF");
  data.EFF = NameValue(*dict, "EFF");
  ReadCryptFilters(*dict, data);
  if (const auto* id = PDFCast<TPDFArray>(trailer.FindValueByKeyName("ID", true))) {
    if (const auto* first = PDFCast<TPDFString>(FollowRef(id->GetItem(0)))) data.FileID = first->AsString();
  }
  return data;
}

void DecryptObject(const TPDFSecurityHandler& handler, int32_t objNum, int32_t genNum, TPDFObject* obj,
                   diag::TDiagnostics* sink) {
  const TBytes key = handler.ObjectKey(static_cast<uint32_t>(objNum), static_cast<uint32_t>(genNum));
  if (key.empty()) return;
  DecryptWalk(handler, key, obj, 0, {sink, objNum});
}

// The exemption rests on a name, which decryption never alters, so dict gives the same answer
// before and after its strings are decrypted.
TBytes DecryptStreamData(const TPDFSecurityHandler& handler, int32_t objNum, int32_t genNum,
                         const TPDFDictionary& dict, TBytes data) {
  if (IsExempt(handler, dict)) return data;
  const TBytes key = handler.ObjectKey(static_cast<uint32_t>(objNum), static_cast<uint32_t>(genNum));
  if (key.empty()) return data;
  return handler.Decrypt(key, data);
}

TPDFObject* EncryptedCopy(const TPDFSecurityHandler& handler, int32_t objNum, int32_t genNum,
                          const TPDFObject* obj, TPDFStructure& scratch) {
  const TBytes key = handler.ObjectKey(static_cast<uint32_t>(objNum), static_cast<uint32_t>(genNum));
  if (key.empty()) return CopyObject(obj, scratch);
  TPDFCopyTransform transform;
  // Mirrors the EncryptsStrings test in DecryptWalk; encrypting strings that reading leaves alone
  // would garble them.
  transform.String = [&](TBytesView s) { return handler.EncryptsStrings() ? handler.Encrypt(key, s) : TBytes(s); };
  transform.StreamData = [&](TBytesView data, const TPDFDictionary& dict) {
    return IsExempt(handler, dict) ? TBytes(data) : handler.Encrypt(key, data);
  };
  // The callbacks hold key and handler by reference, so transform must not outlive this call.
  return CopyObject(obj, scratch, transform);
}

}  // namespace quarvel::pdf
