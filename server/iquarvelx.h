// The dual interface of the converter object, as early-bound clients see
// it; late-bound clients reach the same members through IDispatch.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

namespace quarvel::server {

using com::BSTR;
using com::HRESULT;

struct IQuarvelX : com::IDispatch {
  virtual HRESULT Convert(BSTR SourceFile, BSTR DestFile, BSTR Params) = 0;
  virtual HRESULT get_LogFile(BSTR* Value) = 0;
  virtual HRESULT put_LogFile(BSTR Value) = 0;
  virtual HRESULT About() = 0;
  virtual HRESULT get_ErrorMessage(BSTR* Result) = 0;
  virtual HRESULT ConvertString(BSTR SourceString, BSTR Params, BSTR* Out) = 0;
  virtual HRESULT PageCount(BSTR FileName, int32_t* Result) = 0;
  virtual HRESULT LoadFromFile(BSTR FileName) = 0;
  virtual HRESULT get_FormFieldCount(int32_t* Value) = 0;
  virtual HRESULT SetFormFieldValue(int32_t Index, BSTR Value) = 0;
  virtual HRESULT SaveToFile(BSTR FileName) = 0;
  virtual HRESULT SetFormFieldValueByTitle(BSTR Index, BSTR Value, int32_t* Result) = 0;
  virtual HRESULT GetFormFieldValue(int32_t Index, BSTR* Result) = 0;
  virtual HRESULT GetFormFieldType(int32_t Index, int32_t* Result) = 0;
  virtual HRESULT GetFormFieldTitle(int32_t Index, BSTR* Result) = 0;
  virtual HRESULT GetFormFieldValueByTitle(BSTR Index, BSTR* Result) = 0;

 protected:
  ~IQuarvelX() = default;
};

}  // namespace quarvel::server
