// The installed fonts of the machine, through fontconfig: the families per
// character set, the face that a family name and style select, and the
// face's font data. The system names that documents ask for ("Arial",
// "Times New Roman", "MS Gothic", ...) are families here too, resolved by
// an alias table to the faces installed in their place. Built once per
// process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_bytes.h"

namespace quarvel::platform::fonts {

// Character sets, by their Windows numbers.
enum TCharset : int32_t {
  csAnsi = 0, csDefault = 1, csSymbol = 2, csShiftJIS = 128, csHangul = 129, csGB2312 = 134, csBig5 = 136,
};

// The families installed for a character set, sorted, alias names included
// (each only when a face stands behind it).
const std::vector<std::string>& InstalledFamilies(int32_t charset);

struct TFaceRequest {
  std::string Family;  // "Arial", "MS PGothic", "DejaVu Sans", ...
  bool Bold = false;
  bool Italic = false;
  int32_t Charset = csDefault;
};

struct TFace {
  std::string Path;    // the font file
  int32_t Index = 0;   // the face within a collection
  std::string Family;  // the installed family that answered
};

// The face for a request; nullopt when neither the family nor its alias is
// installed.
std::optional<TFace> FindFace(const TFaceRequest& request);

// The face's file data, mapped (or read) once per process and shared;
// nullptr when the file cannot be read or is larger than the installed-font
// limit.
TSharedByteSpan FaceData(const TFace& face);

}  // namespace quarvel::platform::fonts
