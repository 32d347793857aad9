#include "foxpro/vennick.h"

#include <array>
#include <cstring>

namespace quarvel::vennick {

using foxpro::Value;

void Vennick(foxpro::ParameterBlock* block) {
  if (block == nullptr || block->count < 3) {
    foxpro::ReturnLogical(false);
    return;
  }
  Value& object = block->parameters[0];
  const Value& name = block->parameters[1];
  Value& value = block->parameters[2];

  // A name that leaves no room for the terminating zero is refused before
  // anything is copied.
  if (name.length > kMaxNameLength) {
    foxpro::ReturnLogical(false);
    return;
  }
  std::array<char, kNameBufferSize> buffer{};
  if (name.length > 0) {
    const void* bytes = foxpro::HandleToPointer(name.handle);
    if (bytes == nullptr) {
      foxpro::ReturnLogical(false);
      return;
    }
    std::memcpy(buffer.data(), bytes, name.length);
    // An embedded zero would make the host see a shorter, different name.
    if (std::memchr(buffer.data(), 0, name.length) != nullptr) {
      foxpro::ReturnLogical(false);
      return;
    }
  }

  if (foxpro::SetObjectProperty(&object, buffer.data(), &value, foxpro::kAddIfMissing) != 0) {
    foxpro::ReturnLogical(false);
  }
  // On success no result is set: the host's default, logical true, stands.
}

}  // namespace quarvel::vennick
