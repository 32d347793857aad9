// Variants made for callers, and the release of what a callee put in an
// EXCEPINFO.
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace quarvel::com {

VARIANT MakeI4(int32_t v) {
  VARIANT r;
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}
VARIANT MakeR8(double v) {
  VARIANT r;
  r.vt = VT_R8;
  r.dblVal = v;
  return r;
}
VARIANT MakeBool(bool v) {
  VARIANT r;
  r.vt = VT_BOOL;
  r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
VARIANT MakeBstr(std::string_view utf8) {
  VARIANT r;
  r.vt = VT_BSTR;
  r.bstrVal = BstrFromUtf8(utf8);
  return r;
}

void ClearExcepInfo(EXCEPINFO* e) {
  if (!e) return;
  SysFreeString(e->bstrSource);
  SysFreeString(e->bstrDescription);
  SysFreeString(e->bstrHelpFile);
  *e = EXCEPINFO{};
}

}  // namespace quarvel::com
