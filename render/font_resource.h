// TPDFFontResource: a font resource as the graphics state holds it. The
// renderer core resolves a font operand (Tf's resource name, or the
// reference of a graphics state's Font entry) into the font dictionary it
// leads to, each dictionary once, and has the font service make its font
// of it then. The core owns the resources until its caches are cleared
// (between pages); the state holds a handle.
#pragma once

#include <memory>

namespace quarvel::pdf {
class TPDFDictionary;
class TPDFIndRef;
}  // namespace quarvel::pdf

namespace quarvel::render {

// What a font service makes of a font dictionary; its own subclass.
class TPDFFont {
 public:
  virtual ~TPDFFont() = default;
};

struct TPDFFontResource {
  pdf::TPDFDictionary* Dict = nullptr;
  // The reference the dictionary was first reached through; nullptr for a
  // direct dictionary.
  pdf::TPDFIndRef* Ref = nullptr;
  // The font service's font; nullptr when it had none for the dictionary.
  std::unique_ptr<TPDFFont> Font;
};

// nullptr: no font.
using TPDFFontHandle = const TPDFFontResource*;

}  // namespace quarvel::render
