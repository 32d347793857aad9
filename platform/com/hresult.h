// Result codes of the component layer, with the values clients know them by.
#pragma once

#include <cstdint>

namespace quarvel::com {

using HRESULT = int32_t;
using SCODE = int32_t;

// Codes are written in their familiar unsigned hex form, but HRESULT is signed: 0x80004001 has its
// top bit set and becomes -2147467263. SUCCEEDED and FAILED rely on that sign.
constexpr HRESULT MakeHr(uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
// This is a success code, so SUCCEEDED(S_FALSE) is true and a caller that needs a plain yes must
// compare with S_OK. InprocServer::CanUnloadNow gives it when the library exports no such
// function.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001);
// RefCounted returns this when Lookup gives nullptr; the caller's out pointer has been set to null
// by then.
inline constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHr(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHr(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057);
inline constexpr HRESULT E_ACCESSDENIED = MakeHr(0x80070005);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHr(0x80040111);
inline constexpr HRESULT CLASS_E_NOTLICENSED = MakeHr(0x80040112);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHr(0x80040154);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHr(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHr(0x80040151);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHr(0x800401F0);
// InprocServer::GetClassObject also gives this for a library that did load but exports no
// DllGetClassObject, because ok() needs both.
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHr(0x800401F8);
// InprocServer::Register and Unregister give this when the library lacks the matching entry point.
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHr(0x800401F9);
inline constexpr HRESULT RPC_E_WRONG_THREAD = MakeHr(0x8001010E);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MakeHr(0x80010106);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHr(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHr(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHr(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHr(0x80020005);
// TypeInfo::GetIDsOfNames returns this if at least one name is unknown, even though the ids of the
// others are filled in.
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHr(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeHr(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHr(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHr(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHr(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHr(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHr(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHr(0x8002000F);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHr(0x8002802B);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MakeHr(0x8002801D);
// The result an aborted member returns.
inline constexpr HRESULT HR_ABORTED_CALL = MakeHr(0xA0004004);

// Only the sign is tested, so zero and positive codes count as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The symbolic name of a known code ("DISP_E_UNKNOWNNAME"), or "" when the
// code is not one of ours.
const char* HResultName(HRESULT hr);

}  // namespace quarvel::com
