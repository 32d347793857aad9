/*
 * Opens a PDF file for direct access and writes it back out object by object. The constructor runs
 * Open, which stacks the layers in order: the file stream, the reader over it, the encryption
 * state over the reader, and the document over both. A failure other than running out of memory
 * drops whatever was built. Saving passes WriteDocument to ReplaceFileWith as a callback, which
 * pulls objects from the still open source and turns them into output one at a time.
 */
#include "pdf/direct/direct_link.h"

#include <exception>
#include <new>
#include <system_error>

#include "pdf/direct/direct_file_id.h"
#include "pdf/direct/direct_file_stream.h"
#include "pdf/direct/direct_writer.h"

namespace quarvel::pdf {
namespace {

// The scratch factory of a save is replaced once it holds more objects.
constexpr int kScratchObjects = 100;

TWideText Widen(TBytesView ascii) { return TWideText(ascii.begin(), ascii.end()); }

}  // namespace

TSmartPDFLink::TSmartPDFLink(const std::filesystem::path& fileName, bool readOnly, TWideView password) {
  try {
    Open(fileName, readOnly, password);
  } catch (const std::bad_alloc&) {
    throw;  // not a verdict on the file: the caller hears it
  } catch (const std::exception&) {
    FOkay = false;
  }
  // The layers go from the top down because each refers to one below it: the destructor of the
  // info still calls the reader, and the reader holds a reference to the stream.
  if (!FOkay) {
    FDoc.reset();
    FInfo.reset();
    FReader.reset();
    FInputStream.reset();
  }
}

TSmartPDFLink::~TSmartPDFLink() = default;

void TSmartPDFLink::Open(const std::filesystem::path& fileName, bool readOnly, TWideView password) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(fileName, error);
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
    FOpenProblem = opFileNotFound;
    return;
  }
  // Devices and pipes are not files that can be read at positions.
  if (std::filesystem::is_regular_file(status)) {
    if (!readOnly) FInputStream = OpenLinkFile(fileName, true);
    if (!FInputStream) FInputStream = OpenLinkFile(fileName, false);
  }
  if (!FInputStream) {
    FOpenProblem = opCouldNotOpen;
    return;
  }

  FReader = std::make_unique<TSmartPDFReader>(*FInputStream);
  if (FReader->ErrorCode() != ecNone) {
    FOpenProblem = opBadStructure;
    return;
  }
  FInfo = std::make_unique<TSmartPDFInfo>(*FReader);
  const TSmartPDFEncrypted state = FInfo->State();
  if (state == spEncrypted) {
    FOkay = FInfo->CheckPassword(password) || FInfo->ObjectsInClear();
    if (!FOkay) FOpenProblem = opBadPassword;
  } else {
    // An encryption dictionary without a version ends up here too; it leaves FOkay false with
    // FOpenProblem still opNone.
    FOkay = state == spDecrypted;
  }
  if (!FOkay) return;

  // Must come before the document is built. The reader runs the decrypt handler set here only
  // while it decodes an object stream and then keeps the result, so a stream decoded earlier would
  // not pass through it.
  FInfo->SetPassword(password);
  FDoc = std::make_unique<TSmartPDFDocument>(*FReader, *FInfo);
  // Without a file identifier a rewritten file could not keep its keys:
  // it is decrypted and written in the clear under a new identifier.
  if (state == spEncrypted && FInfo->CanDecrypt() && FInfo->FileID().empty()) {
    FDoc->PartialDecrypt();
    FDoc->SetFileID();
  }
}

TSmartReplaceResult TSmartPDFLink::SaveAsFile(const std::filesystem::path& outputName,
                                              const TSmartSaveOptions& options, std::string* reason) {
  if (!FOkay) {
    if (reason != nullptr) *reason = "the file is not open";
    return rrWriteFailed;
  }
  return ReplaceFileWith(outputName, [&](TPDFOutputSink& out) { WriteDocument(out, options); }, reason);
}

void TSmartPDFLink::WriteDocument(TPDFOutputSink& out, const TSmartSaveOptions& options) {
  TSmartPDFWriter writer(out);
  writer.New(FReader->Version());
  if (!FDoc->UserModDate() && !options.ModDate.empty()) FDoc->SetInformation("ModDate", Widen(options.ModDate));

  const int32_t count = FDoc->ObjectCount();
  auto scratch = std::make_unique<TPDFStructure>();
  int32_t reported = -1;
  for (int32_t objNum = 1; objNum <= count; ++objNum) {
    // The product is taken in 64 bits because objNum * 100 leaves the 32-bit range from object
    // 21474837 on. With 300 objects, numbers 1 and 2 give 0 and number 3 gives 1, so only 1 and 3
    // of these reach the callback.
    const auto percent = static_cast<int32_t>(int64_t(objNum) * 100 / count);
    if (options.OnProgress && percent != reported) options.OnProgress(reported = percent);
    const TPDFObject* obj = FDoc->ObjectForSaving(objNum, *scratch);
    // A number without an object is still written, as null.
    writer.AddObject(objNum, FDoc->GetGenNum(objNum), obj != nullptr ? obj->Output() : TBytes("null"));
    // Replaced only after Output has produced the bytes, since obj may live in this factory.
    if (scratch->GetObjectCount() > kScratchObjects) scratch = std::make_unique<TPDFStructure>();
  }
  if (options.OnProgress) options.OnProgress(100);

  TPDFStructure trailerFactory;
  writer.AddTrailer(*FReader->FixTrailer(trailerFactory, NewFileIdentifier()));
}

}  // namespace quarvel::pdf
