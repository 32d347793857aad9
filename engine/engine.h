// The engine object: it owns the loaded documents, knows which one is
// selected, carries the render and output settings and records the last
// error code (reading it clears it). TxPDF is the engine of the automation
// object, adding the maker stamp of saved files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/surface_settings.h"

namespace quarvel::pdf {
class TPDFDocument;
class TSmartPDFFiles;
}

namespace quarvel::engine {

struct TEngineDocument;

// Error codes of the engine.
inline constexpr int32_t kErrCannotOpen = 401;      // cannot open, or not a readable PDF
inline constexpr int32_t kErrCannotReplace = 402;   // existing output cannot be replaced
inline constexpr int32_t kErrSaveFailed = 403;      // writing the output failed
inline constexpr int32_t kErrPassword = 404;        // password not accepted
inline constexpr int32_t kErrDamaged = 409;         // damaged structure
inline constexpr int32_t kErrNotFound = 411;        // file not found
inline constexpr int32_t kErrUnknownHandle = 501;   // unknown handle
inline constexpr int32_t kErrUnavailable = 599;     // the operation is not built into this engine

// The text of a failure that is an allocation failing, not damage.
inline constexpr const char* kOutOfMemoryText = "out of memory";

// A short English meaning of an error code ("not found or not a readable PDF").
// Failures that have no code of their own (running out of memory) keep the
// member's code and say what they are in the engine's LastErrorText.
const char* ErrorCodeMeaning(int32_t code);

// Raised by operations this build of the engine does not have.
class EngineUnavailable : public std::runtime_error {
 public:
  explicit EngineUnavailable(const std::string& operation)
      : std::runtime_error(operation + ": the PDF engine is not available in this build") {}
};

// Members are virtual so that the automation layer can be tested against
// engines that fail on demand.
class TKestrin {
 public:
  TKestrin();
  virtual ~TKestrin();
  TKestrin(const TKestrin&) = delete;
  TKestrin& operator=(const TKestrin&) = delete;

  // Documents. Handles are 0x58000000 + position in the handle table and
  // are never reused; 0 names nothing.
  virtual int32_t LoadFromFile(const std::u16string& FileName, const std::u16string& Password);
  virtual int32_t LoadFromStream(std::istream& Stream, const std::u16string& Password);
  virtual int32_t PageCount();
  virtual int32_t SaveToFile(const std::u16string& FileName);
  virtual int32_t LastErrorCode();
  // What the last failure was beyond its code: "out of memory" when an
  // allocation failed (which keeps the member's code), the writer's reason
  // when a save failed; "" when the member gave no reason. Reading the code
  // leaves it.
  const std::string& LastErrorText() const { return FLastErrorText; }
  // The system's reason for the last failure to open a file
  // ("No such file or directory", "Is a directory", "Permission denied");
  // "" when the failure had none.
  const std::string& LastErrorReason() const { return FLastErrorReason; }
  int32_t SelectDocument(int32_t DocumentID);
  int32_t SelectedDocument();
  int32_t DocumentCount() const;
  int32_t GetDocumentID(int32_t Index);
  int32_t NewDocument();
  int32_t RemoveDocument(int32_t DocumentID);
  int32_t SelectPage(int32_t PageNumber);
  int32_t SelectedPage();
  uint32_t JPEGQuality() const { return FJPEGQuality; }
  // Where the warnings of the engine's documents (what was repaired or
  // skipped while reading them) are written, one line each; nullptr, the
  // default, writes nothing. ReportWarnings writes those not written yet
  // (or whose count grew); loading, saving and rendering call it.
  void SetWarningOutput(std::FILE* out) { FWarningOutput = out; }
  void ReportWarnings();
  // The selected document, for the layers that work on it.
  TEngineDocument& Selected() { return *FSelDoc; }

  // Output settings and rendering.
  virtual int32_t SetJPEGQuality(int32_t Quality);
  virtual int32_t RenderPageToFile(double DPI, int32_t Page, int32_t Options,
                                   const std::u16string& FileName);
  virtual int32_t RenderDocumentToFile(double DPI, int32_t StartPage, int32_t EndPage,
                                       int32_t Options, const std::u16string& FileName);
  // The error text of the last render call, "" when every page went well.
  virtual std::u16string RenderErrorText();

  // Direct access.
  virtual int32_t DAOpenFile(const std::u16string& InputFileName, const std::u16string& Password);
  int32_t DAOpenFileReadOnly(const std::u16string& InputFileName, const std::u16string& Password);
  virtual int32_t DAGetPageCount(int32_t FileHandle);
  virtual int32_t DASetInformation(int32_t FileHandle, const std::u16string& Key,
                                   const std::u16string& NewValue);
  virtual int32_t DASaveAsFile(int32_t FileHandle, const std::u16string& OutputFileName);
  virtual int32_t DACloseFile(int32_t FileHandle);

  // Form fields of the selected document, counted from 1.
  virtual int32_t FormFieldCount();
  virtual std::u16string GetFormFieldTitle(int32_t Index);
  virtual int32_t GetFormFieldType(int32_t Index);
  virtual std::u16string GetFormFieldValue(int32_t Index);
  virtual std::u16string GetFormFieldValueByTitle(const std::u16string& Title);
  virtual int32_t SetFormFieldValue(int32_t Index, const std::u16string& Value);
  virtual int32_t SetFormFieldValueByTitle(const std::u16string& Title, const std::u16string& Value);

 protected:
  // Runs load on a new document and takes it in when it loaded; the
  // failure codes and warnings of LoadFromFile and LoadFromStream.
  int32_t LoadDocument(const std::function<int(pdf::TPDFDocument&)>& load);
  // Registers an object in the handle table and tells its handle.
  int32_t RegisterHandle(void* object);
  // The object a handle names, or nullptr.
  void* ResolveHandle(int32_t handle) const;
  TEngineDocument* DocumentOfHandle(int32_t handle) const;
  std::unique_ptr<TEngineDocument> MakeBlankDocument();
  void AppendAndSelect(std::unique_ptr<TEngineDocument> doc);

  // Sets the code and the text of a failure; ClearError at a member's start.
  void SetError(int32_t code, std::string text = {});
  void ClearError();

  // The drawing-surface settings pages are converted with: images are
  // scaled smoothly, as other renderers draw them (nearest-neighbour scaling
  // leaves every scaled image's edges a pixel off).
  static render::TGDIPlusSettings DefaultRenderSettings() {
    render::TGDIPlusSettings settings;
    settings.SmoothImages = true;
    return settings;
  }

  int32_t FLastErrorCode = 0;
  std::string FLastErrorText;
  std::string FLastErrorReason;
  uint32_t FJPEGQuality = 75;
  // Rendering: the drawing-surface settings, a factor on the callers'
  // resolution, the page box of a single-page render (1 MediaBox, 2
  // CropBox, 3 BleedBox, 4 TrimBox, 5 ArtBox) and the error text of the
  // last render call.
  render::TGDIPlusSettings FGDIPlusSettings = DefaultRenderSettings();
  double FRenderScale = 1.0;
  int32_t FRenderCropType = 2;
  std::u16string FLastRenderError;
  std::vector<std::unique_ptr<TEngineDocument>> FDocs;
  TEngineDocument* FSelDoc = nullptr;
  bool FLoadFailed = false;  // the last load left no document of its own
  std::vector<void*> FIntCasts;  // the handle table; entries are never removed
  std::unique_ptr<pdf::TSmartPDFFiles> FOpenFiles;  // direct-access files
  std::FILE* FWarningOutput = nullptr;
};

// The maker string stamped into saved files.
inline constexpr const char16_t* kMakerName = u"Orvanta";

class TxPDF : public TKestrin {
 public:
  // Stamps the maker into the file's document information and rewrites it;
  // 1 when the stamped file replaced the old one, else 0.
  virtual int32_t FixProducer(const std::u16string& FileName);
};

}  // namespace quarvel::engine
