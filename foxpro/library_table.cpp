// The tables the host reads after loading the library, and the exported
// entry through which it attaches.
#include "foxpro/vennick.h"

namespace quarvel::vennick {
namespace {

const foxpro::FunctionEntry kFunctions[] = {
    {"VENNICK", &Vennick, 3, "O,C,?"},
};

const foxpro::LibraryTable kLibrary = {
    nullptr,
    static_cast<int16_t>(sizeof(kFunctions) / sizeof(kFunctions[0])),
    kFunctions,
};

}  // namespace

const foxpro::LibraryTable& Library() { return kLibrary; }

}  // namespace quarvel::vennick

extern "C" const quarvel::foxpro::LibraryTable* FoxLibraryEntry(
    const quarvel::foxpro::HostLink* host) {
  return quarvel::foxpro::AttachHost(host, &quarvel::vennick::Library());
}
