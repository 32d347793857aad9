// The dual interface of the converter object, as early-bound clients see
// it; late-bound clients reach the same members through IDispatch.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

namespace quarvel::server {

using com::BSTR;
using com::HRESULT;

// The order of these methods is the vtable layout that early-bound clients were compiled against:
// moving, inserting or retyping one breaks them, so a new method belongs in a new interface.
// Late-bound calls are routed by TQuarvelX::CallMember instead, where each method needs a case of
// its own.
struct IQuarvelX : com::IDispatch {
  virtual HRESULT QUARVEL_COMCALL Convert(BSTR SourceFile, BSTR DestFile, BSTR Params) = 0;
  virtual HRESULT QUARVEL_COMCALL get_LogFile(BSTR* Value) = 0;
  virtual HRESULT QUARVEL_COMCALL put_LogFile(BSTR Value) = 0;
  virtual HRESULT QUARVEL_COMCALL About() = 0;
  virtual HRESULT QUARVEL_COMCALL get_ErrorMessage(BSTR* Result) = 0;
  virtual HRESULT QUARVEL_COMCALL ConvertString(BSTR SourceString, BSTR Params, BSTR* Out) = 0;
  virtual HRESULT QUARVEL_COMCALL PageCount(BSTR FileName, int32_t* Result) = 0;
  virtual HRESULT QUARVEL_COMCALL LoadFromFile(BSTR FileName) = 0;
  virtual HRESULT QUARVEL_COMCALL get_FormFieldCount(int32_t* Value) = 0;
  virtual HRESULT QUARVEL_COMCALL SetFormFieldValue(int32_t Index, BSTR Value) = 0;
  virtual HRESULT QUARVEL_COMCALL SaveToFile(BSTR FileName) = 0;
  // Index is the field's title here, a string, although the by-index methods use the same name for
  // a number.
  virtual HRESULT QUARVEL_COMCALL SetFormFieldValueByTitle(BSTR Index, BSTR Value, int32_t* Result) = 0;
  virtual HRESULT QUARVEL_COMCALL GetFormFieldValue(int32_t Index, BSTR* Result) = 0;
  virtual HRESULT QUARVEL_COMCALL GetFormFieldType(int32_t Index, int32_t* Result) = 0;
  virtual HRESULT QUARVEL_COMCALL GetFormFieldTitle(int32_t Index, BSTR* Result) = 0;
  virtual HRESULT QUARVEL_COMCALL GetFormFieldValueByTitle(BSTR Index, BSTR* Result) = 0;

 protected:
  // Protected, so code holding an IQuarvelX pointer cannot delete it and has to give up its
  // reference through Release.
  ~IQuarvelX() = default;
};

}  // namespace quarvel::server
