// The engine object: it owns the loaded documents, knows which one is
// selected, carries the render and output settings and records the last
// error code (reading it clears it). TxPDF is the engine of the automation
// object, adding the maker stamp of saved files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quarvel::engine {

// Error codes of the engine.
inline constexpr int32_t kErrCannotOpen = 401;      // cannot open, or not a readable PDF
inline constexpr int32_t kErrCannotReplace = 402;   // existing output cannot be replaced
inline constexpr int32_t kErrSaveFailed = 403;      // writing the output failed
inline constexpr int32_t kErrPassword = 404;        // password not accepted
inline constexpr int32_t kErrDamaged = 409;         // damaged structure
inline constexpr int32_t kErrNotFound = 411;        // file not found
inline constexpr int32_t kErrUnknownHandle = 501;   // unknown handle
inline constexpr int32_t kErrUnavailable = 599;     // the operation is not built into this engine

// A short English meaning of an error code ("not found or not a readable PDF").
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

  // Documents.
  virtual int32_t LoadFromFile(const std::u16string& FileName, const std::u16string& Password);
  virtual int32_t PageCount();
  virtual int32_t SaveToFile(const std::u16string& FileName);
  virtual int32_t LastErrorCode();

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
  int32_t FLastErrorCode = 0;
  uint32_t FJPEGQuality = 75;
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
