// Typed wrappers over the host's service call-back.
#include "platform/foxpro/foxhost.h"

namespace quarvel::foxpro {

// Hands typed arguments to CallHost and returns its result; records built here live on the stack,
// so the host must finish with them before its call-back returns.
int32_t SetObjectProperty(Value* object, const char* name, Value* value, int32_t flags) {
  SetPropertyArguments arguments{object, name, value, flags};
  return CallHost(kServiceSetObjectProperty, &arguments);
}

int32_t ReturnValue(Value* value) {
  return CallHost(kServiceReturnValue, value);
}

int32_t ReturnLogical(bool result) {
  Value value{.type = kTypeLogical, .length = result ? 1u : 0u};
  return ReturnValue(&value);
}

}  // namespace quarvel::foxpro
