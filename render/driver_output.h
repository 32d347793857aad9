// The page file: created before its page is rendered, filled with the
// encoded bitmap, and removed again when the page produced nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::draw {
class Bitmap;
}

namespace quarvel::render {

// Output formats by option number. Other numbers are reserved for formats
// that are not built in: their files are created and left empty.
inline constexpr int32_t kOutputBMP = 0;
inline constexpr int32_t kOutputJPEG = 1;

using TEncodedPage = std::optional<std::vector<uint8_t>>;
// Turns a rendered page into the bytes of its file; nothing, with the
// reason in *error, when that fails.
using TPageEncoder = std::function<TEncodedPage(const draw::Bitmap& bitmap, std::string* error)>;

// The encoder of an output option: JPEG at quality (1..100) with the
// density round(scale) dots per inch, or BMP with the pixels per metre of
// scale. For other options an encoder that gives empty data.
TPageEncoder EncoderForOption(int32_t option, double scale, int quality);

// One output file, created (or truncated) on construction.
class TPageFile {
 public:
  explicit TPageFile(std::filesystem::path path);
  ~TPageFile();
  TPageFile(const TPageFile&) = delete;
  TPageFile& operator=(const TPageFile&) = delete;

  // False when the file could not be created.
  bool IsOpen() const { return FCreated; }
  // Writes the bytes and closes the file; false (and the file removed)
  // when writing failed.
  bool Commit(const std::vector<uint8_t>& bytes);
  // Closes and removes the file: its page produced nothing.
  void Discard();
  // The system's reason why the file could not be created or written; ""
  // when nothing failed.
  const std::string& Reason() const { return FReason; }

 private:
  std::filesystem::path FPath;
  std::ofstream FStream;
  bool FCreated = false;
  bool FDone = false;
  std::string FReason;
};

}  // namespace quarvel::render
