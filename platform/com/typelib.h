// Type libraries in a compact text form of our own. One text describes the
// library, its dispatch interfaces and coclasses, and every member with its
// dispatch id, invoke kind, parameters and help string; the dispatch
// implementation and the registration both work from it.
//
//   library NAME {LIBID} MAJOR.MINOR "help"
//   interface NAME {IID} [dual] [oleautomation] [dispatchable] "help"
//     method|propget|propput DISPID NAME "help" (DIR TYPE NAME, ...)
//   end
//   coclass NAME {CLSID} default INTERFACE "help"
//
// DIR is "in", "out" or "retval" (an out retval); TYPE is BSTR, long,
// short, double, bool or VARIANT. Lines starting with '#' are comments.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/unknown.h"

namespace quarvel::com {

enum INVOKEKIND : uint16_t {
  INVOKE_FUNC = DISPATCH_METHOD,
  INVOKE_PROPERTYGET = DISPATCH_PROPERTYGET,
  INVOKE_PROPERTYPUT = DISPATCH_PROPERTYPUT,
};

struct ParamDesc {
  std::string name;
  VARTYPE type = VT_EMPTY;
  bool out = false;
  bool retval = false;
};

struct MemberDesc {
  DISPID id = 0;
  INVOKEKIND kind = INVOKE_FUNC;
  std::string name;
  std::string help;
  std::vector<ParamDesc> params;
  int InCount() const;                 // parameters a caller passes
  const ParamDesc* Retval() const;     // the retval parameter, or null
};

struct InterfaceDesc {
  std::string name;
  IID iid;
  bool dual = false, oleautomation = false, dispatchable = false;
  std::string help;
  std::vector<MemberDesc> members;  // in function-table order
  const MemberDesc* Find(DISPID id, WORD flags) const;
  DISPID IdOfName(std::u16string_view name) const;  // any case; DISPID_UNKNOWN if none
};

struct CoClassDesc {
  std::string name;
  CLSID clsid;
  std::string defaultInterface;
  std::string help;
};

struct TypeLibDesc {
  std::string name;
  GUID libid;
  int major = 1, minor = 0;
  std::string help;
  std::vector<InterfaceDesc> interfaces;
  std::vector<CoClassDesc> coclasses;
  const InterfaceDesc* FindInterface(std::string_view name) const;
};

// Parses the text form; on failure returns nullopt and says why (with the
// line number) in *error.
std::optional<TypeLibDesc> ParseTypeLib(std::string_view text, std::string* error);

const char* VarTypeName(VARTYPE vt);

// Describes the members of one interface to callers.
struct ITypeInfo : IUnknown {
  virtual HRESULT QUARVEL_COMCALL GetGuid(GUID* pGuid) = 0;
  virtual HRESULT QUARVEL_COMCALL GetFuncCount(UINT* pcFuncs) = 0;
  // The borrowed description stays valid while the type information lives.
  virtual HRESULT QUARVEL_COMCALL GetFuncDesc(UINT index, const MemberDesc** ppDesc) = 0;
  virtual HRESULT QUARVEL_COMCALL GetIDsOfNames(const OLECHAR* const* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
  virtual HRESULT QUARVEL_COMCALL GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString) = 0;

 protected:
  ~ITypeInfo() = default;
};

// Type information over one interface of a shared library description.
ITypeInfo* CreateTypeInfo(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface);

}  // namespace quarvel::com
