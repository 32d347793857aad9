// The property library: one FoxPro function, VENNICK(object, name, value),
// which adds a property with a value to an object, or sets it when the
// object already has it. Its result is logical true on success and false
// when the host refuses or the name does not fit.
#pragma once

#include <cstddef>

#include "platform/foxpro/foxhost.h"

namespace quarvel::vennick {

// The property name is copied into a fixed buffer and handed to the host
// zero-terminated; longer names are refused rather than cut or overrun.
inline constexpr size_t kNameBufferSize = 256;
inline constexpr size_t kMaxNameLength = 253;

// The library function: parameters (object, character name, any value).
void Vennick(foxpro::ParameterBlock* block);

// The function table and library table the host reads.
const foxpro::LibraryTable& Library();

}  // namespace quarvel::vennick
