// Writing the whole document anew: header, every object once (object
// streams broken up into plain objects), one classic cross-reference table
// of 20-byte lines, and the trailer.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "pdf/document/document.h"
#include "pdf/document/document_crypt.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

class TOStreamSink final : public TPDFOutputSink {
 public:
  explicit TOStreamSink(std::ostream& out) : FOut(out) {}
  void Write(TBytesView bytes) override {
    FOut.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!FOut) throw std::runtime_error("write failed");
    FPosition += static_cast<int64_t>(bytes.size());
  }
  int64_t Position() const override { return FPosition; }

 private:
  std::ostream& FOut;
  int64_t FPosition = 0;
};

// Cross-reference lines are written in blocks of this many bytes.
constexpr size_t kTableBlock = 64 * 1024;

struct TWritten {
  int32_t ObjNum;
  int32_t GenNum;
  int64_t Offset;
};

void AppendEntry(TBytes& out, int64_t offset, int32_t gen, char kind) {
  char line[24];
  std::snprintf(line, sizeof line, "%010lld %05d %c \n", static_cast<long long>(offset), gen, kind);
  out.append(line, 20);
}

bool IsXRefStream(const TPDFObject* obj) {
  const auto* stream = PDFCast<TPDFStream>(obj);
  return stream != nullptr && stream->GetDictionary()->DictType() == "XRef";
}

}  // namespace

bool TPDFDocument::SaveToSink(TPDFOutputSink& sink) {
  FSaveError.clear();
  try {
    WriteDocument(sink);
    return true;
  } catch (const std::bad_alloc&) {
    FSaveError = "out of memory";
  } catch (const std::exception& e) {
    FSaveError = e.what();
  } catch (...) {
    FSaveError = "unknown failure";
  }
  return false;
}

bool TPDFDocument::SaveToStream(std::ostream& stream) {
  TOStreamSink sink(stream);
  return SaveToSink(sink);
}

bool TPDFDocument::SaveToFile(const std::filesystem::path& fileName, const TPDFSaveFault& fault) {
  FSaveError.clear();
  LetGoOfFile(fileName);
  const TPDFSaveOutcome outcome =
      SaveFileReplacing(fileName, [this](TPDFOutputSink& sink) { return SaveToSink(sink); }, fault);
  if (outcome.Saved()) return true;
  // The file's own failure says what the system said; the writer's
  // failure (out of memory, a broken object) keeps its text.
  if (outcome.Error != 0) FSaveError = outcome.Reason();
  if (FSaveError.empty()) FSaveError = "cannot write the file";
  return false;
}

void TPDFDocument::WriteDocument(TPDFOutputSink& sink) {
  TBytes header = "%PDF-" + (FVersion.empty() ? TBytes("1.4") : FVersion) + "\n%\xE2\xE3\xCF\xD3\n";
  sink.Write(header);

  std::unordered_set<int32_t> objectStreams;
  for (const auto& holder : FIndObjList) {
    if (holder->Compact() && holder->ObjStrNum() > 0) objectStreams.insert(holder->ObjStrNum());
  }
  const TPDFSecurityHandler* security = FSecurity != nullptr && FSecurity->CanDecrypt() ? FSecurity.get() : nullptr;
  TPDFStructure scratch;  // encrypted copies, one object at a time
  scratch.SetPrecision(FStructure.GetPrecision());

  std::vector<TWritten> written;
  written.reserve(FIndObjList.size());
  // Parsing one object may register new ones (never during writing as
  // such, but a holder list must not be walked while it grows).
  for (size_t i = 0; i < FIndObjList.size(); ++i) {
    TPDFIndObj& holder = *FIndObjList[i];
    if (objectStreams.count(holder.ObjNum()) != 0) continue;  // its members are written instead
    TPDFObject* obj = holder.GetObj();
    if (IsXRefStream(obj)) continue;  // the new table replaces it
    const int32_t gen = std::clamp<int32_t>(holder.GenNum(), 0, limits::kMaxGeneration);
    written.push_back({holder.ObjNum(), gen, sink.Position()});
    if (security != nullptr) {
      sink.Write(TPDFIndObj::Frame(holder.ObjNum(), gen, EncryptedCopy(*security, holder.ObjNum(), gen, obj, scratch)));
      scratch.Clear();
    } else {
      sink.Write(TPDFIndObj::Frame(holder.ObjNum(), gen, obj));
    }
  }
  std::sort(written.begin(), written.end(), [](const TWritten& a, const TWritten& b) { return a.ObjNum < b.ObjNum; });

  const int64_t tableStart = sink.Position();
  const int64_t count = (written.empty() ? 0 : int64_t(written.back().ObjNum)) + 1;
  TBytes block = "xref\n0 " + std::to_string(count) + "\n";
  AppendEntry(block, 0, limits::kMaxGeneration, 'f');
  auto next = written.begin();
  for (int64_t objNum = 1; objNum < count; ++objNum) {
    while (next != written.end() && next->ObjNum < objNum) ++next;
    if (next != written.end() && next->ObjNum == objNum) {
      if (next->Offset > 9999999999) throw std::length_error("offset does not fit a cross-reference line");
      AppendEntry(block, next->Offset, next->GenNum, 'n');
    } else {
      AppendEntry(block, 0, 0, 'f');
    }
    if (block.size() >= kTableBlock) {
      sink.Write(block);
      block.clear();
    }
  }
  sink.Write(block);

  FTrailer->DeleteEntryByKeyName("XRefStm");
  FTrailer->Add("Size", FStructure.NewNumeric(double(count)));
  TBytes trailer = "trailer\n" + FTrailer->Output() + "startxref\n" + std::to_string(tableStart) + "\n%%EOF\n";
  sink.Write(trailer);
  FSourceFileSize = sink.Position();
}

}  // namespace quarvel::pdf
