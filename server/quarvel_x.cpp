/*
 * Implements the automation members on top of the PDF engine. Early-bound calls enter the members
 * directly and late-bound ones through CallMember; either way the work runs inside Run, which
 * checks the thread, resets FErrorMessage and catches exceptions. An operation that the engine
 * merely refuses still returns S_OK, with the reason in FErrorMessage, which the client must read
 * before its next call clears it. LoadFromFile comes first for the form members and SaveToFile,
 * which work on the document held in pdf.
 */
#include "server/quarvel_x.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <mutex>
#include <thread>

#include "server/params.h"
#include "server/server.h"

namespace quarvel::server {

using com::BstrView;
using com::S_OK;
using com::SysAllocStringLen;
using com::VARIANT;

namespace {

// Guards g_factory, which all objects share. It is also held while the factory runs, so a factory
// must not create a TQuarvelX or call SetEngineFactory: std::mutex is not recursive.
std::mutex g_factoryMutex;
TQuarvelX::EngineFactory g_factory;

std::u16string Text(BSTR b) { return std::u16string(BstrView(b)); }

// A host that wants the documents' warnings (what was repaired or skipped
// while reading them) sets QUARVEL_WARNINGS=stderr before it loads the
// server: it is a side channel beside the automation interface, read once.
bool WarningsToStderr() {
  static const bool enabled = [] {
    const char* value = std::getenv("QUARVEL_WARNINGS");
    return value != nullptr && std::string(value) == "stderr";
  }();
  return enabled;
}

BSTR NewBstr(const std::u16string& s) {
  return SysAllocStringLen(s.data(), static_cast<uint32_t>(s.size()));
}

}  // namespace

// The object does not initialise the component library on its thread: the
// thread belongs to the client, which initialised it before it could create
// the object, and the engine needs nothing of the library.
TQuarvelX::TQuarvelX() : AutoObject(TypeLibrary(), &QuarvelXInterface()) {
  // The engine comes first: if creating it throws, the destructor does not run, and LiveObjects
  // has not been raised yet either, so the count stays right.
  pdf = NewEngine();
  ++LiveObjects();
}

TQuarvelX::~TQuarvelX() {
  pdf.reset();
  --LiveObjects();
}

void TQuarvelX::SetEngineFactory(EngineFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  g_factory = std::move(factory);
}

std::unique_ptr<engine::TxPDF> TQuarvelX::NewEngine() {
  std::unique_ptr<engine::TxPDF> engine;
  {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (g_factory) engine = g_factory();
  }
  if (engine == nullptr) engine = std::make_unique<engine::TxPDF>();
  if (WarningsToStderr()) engine->SetWarningOutput(stderr);
  return engine;
}

// The thread check comes before FErrorMessage is touched, so a call from the wrong thread leaves
// the message intact. S_OK means only that body finished: it may have recorded a refusal through
// Fail.
template <class Body>
HRESULT TQuarvelX::Run(Body&& body, bool keepMessage) {
  if (HRESULT hr = Core().CheckThread(); com::FAILED(hr)) return hr;
  if (!keepMessage) FErrorMessage.clear();
  try {
    body();
    // Form members parse objects of the document as they go.
    pdf->ReportWarnings();
    return S_OK;
  } catch (...) {
    std::string message;
    try {
      // Rethrowing the current exception lets one place sort it by type. bad_alloc has to be
      // tested before its base std::exception, or the fixed out-of-memory text would never be
      // chosen.
      throw;
    } catch (const std::bad_alloc&) {
      message = engine::kOutOfMemoryText;
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "Unknown failure";
    }
    FErrorMessage = message;
    return Core().ReportFailure(std::current_exception(), kProgID);
  }
}

// Replaces the whole message, so anything extra has to be appended after the call. With code 7, no
// detail and a reason, Convert gives: Convert: cannot open "a.pdf" (7: meaning): reason. With code
// 0 the bracketed part is left out.
void TQuarvelX::Fail(const std::string& operation, const std::u16string& file, const std::string& what,
                     int32_t code, const std::string& detail, const std::string& reason) {
  std::string m = operation + ": " + what + " \"" + com::Utf16ToUtf8(file) + "\"";
  // The engine's own text (out of memory, the writer's reason) is more
  // precise than the code's meaning.
  const std::string meaning = detail.empty() ? std::string(engine::ErrorCodeMeaning(code)) : detail;
  if (code != 0) {
    m += " (" + std::to_string(code) + ": " + meaning + ")";
  } else if (!detail.empty()) {
    m += ": " + detail;
  }
  // The system's reason follows the code and its text.
  if (!reason.empty()) m += ": " + reason;
  FErrorMessage = m;
}

// The first word of Params is a page number, the second a JPEG quality: "3 80" renders page 3 at
// quality 80, "3" leaves the quality at the engine's own setting, and "0" or "all" renders pages 1
// to count, since a word that is no number reads as 0. The document in pdf is not touched, because
// temp lives for this call only.
HRESULT TQuarvelX::Convert(BSTR SourceFile, BSTR DestFile, BSTR Params) {
  return Run([&] {
    const std::u16string source = Text(SourceFile), dest = Text(DestFile), params = Text(Params);
    const int32_t page = ParamToInt(NthWord(params, 1));
    const int32_t quality = ParamToInt(NthWord(params, 2));
    std::unique_ptr<engine::TxPDF> temp = NewEngine();
    // A source that cannot be loaded is reported, and nothing is rendered:
    // rendering the engine's blank page in its place would look like success.
    if (temp->LoadFromFile(source, u"") != 1) {
      Fail("Convert", source, "cannot open", temp->LastErrorCode(), temp->LastErrorText(),
           temp->LastErrorReason());
      return;
    }
    const int32_t count = temp->PageCount();
    if (quality > 0) temp->SetJPEGQuality(quality);
    int32_t rendered;
    if (page > 0) {
      rendered = temp->RenderPageToFile(96.0, page, 1, dest);
    } else {
      rendered = temp->RenderDocumentToFile(96.0, 1, count, 1, dest);
    }
    std::u16string pageErrors = temp->RenderErrorText();
    if (rendered != 1) {
      Fail("Convert", dest, "cannot render to", temp->LastErrorCode(), temp->LastErrorText());
      if (!pageErrors.empty()) FErrorMessage += ": " + com::Utf16ToUtf8(pageErrors);
    } else if (!pageErrors.empty()) {
      FErrorMessage = "Convert: \"" + com::Utf16ToUtf8(source) + "\" rendered with errors: " +
                      com::Utf16ToUtf8(pageErrors);
    }
  });
}

HRESULT TQuarvelX::get_LogFile(BSTR* Value) {
  if (!Value) return com::E_POINTER;
  *Value = nullptr;
  return Run([&] { *Value = NewBstr(FLogFile); });
}

HRESULT TQuarvelX::put_LogFile(BSTR Value) {
  return Run([&] { FLogFile = Text(Value); });
}

HRESULT TQuarvelX::About() {
  return Run([] {});
}

// keepMessage stops Run from clearing the very text to be returned, so the message can be read
// more than once.
HRESULT TQuarvelX::get_ErrorMessage(BSTR* Result) {
  if (!Result) return com::E_POINTER;
  *Result = nullptr;
  return Run([&] { *Result = com::BstrFromUtf8(FErrorMessage); }, /*keepMessage=*/true);
}

HRESULT TQuarvelX::ConvertString(BSTR, BSTR, BSTR* Out) {
  if (!Out) return com::E_POINTER;
  *Out = nullptr;
  return Run([] {});
}

// Opens the file by direct access in a temporary engine. Exceptions derived from std::exception
// are caught inside the body, so such a failure gives S_OK, a count of 0 and a message instead of
// a failing HRESULT.
HRESULT TQuarvelX::PageCount(BSTR FileName, int32_t* Result) {
  if (!Result) return com::E_POINTER;
  return Run([&] {
    const std::u16string file = Text(FileName);
    std::unique_ptr<engine::TxPDF> temp = NewEngine();
    int32_t handle = 0;
    int32_t count = 0;
    try {
      handle = temp->DAOpenFile(file, u"");
      count = temp->DAGetPageCount(handle);
      if (handle <= 0) {
        // Copied before the second attempt, because LoadFromFile on the same engine can replace
        // the last error and Fail should report the first one.
        const int32_t code = temp->LastErrorCode();
        const std::string text = temp->LastErrorText();
        const std::string reason = temp->LastErrorReason();
        // Direct access reads the cross-reference chain as it stands, which
        // is fast; a damaged file is counted by the load that repairs it,
        // and only a file that this cannot read either counts 0.
        if (code == engine::kErrDamaged && temp->LoadFromFile(file, u"") == 1) {
          count = temp->PageCount();
        } else {
          Fail("PageCount", file, "cannot open", code, text, reason);
        }
      }
    } catch (const std::exception& e) {
      count = 0;
      FErrorMessage = "PageCount: \"" + com::Utf16ToUtf8(file) + "\": " + e.what();
    }
    // Placed after the handler, so an open handle is closed even when DAGetPageCount throws;
    // handle is still 0 if DAOpenFile threw.
    if (handle > 0) temp->DACloseFile(handle);
    *Result = count;
  });
}

HRESULT TQuarvelX::LoadFromFile(BSTR FileName) {
  return Run([&] {
    const std::u16string file = Text(FileName);
    if (pdf->LoadFromFile(file, u"") != 1) {
      Fail("LoadFromFile", file, "cannot open", pdf->LastErrorCode(), pdf->LastErrorText(),
           pdf->LastErrorReason());
    }
  });
}

HRESULT TQuarvelX::get_FormFieldCount(int32_t* Value) {
  if (!Value) return com::E_POINTER;
  return Run([&] {
    int32_t n = pdf->FormFieldCount();
    *Value = n;
  });
}

HRESULT TQuarvelX::SetFormFieldValue(int32_t Index, BSTR Value) {
  return Run([&] {
    if (pdf->SetFormFieldValue(Index, Text(Value)) != 1)
      FErrorMessage = "SetFormFieldValue: no field with index " + std::to_string(Index) + " takes a value";
  });
}

// FixProducer works on the file that the engine has just written, so it must come second, and a
// failed write returns before it. A stamping failure says "saved" because the document is already
// written.
HRESULT TQuarvelX::SaveToFile(BSTR FileName) {
  return Run([&] {
    const std::u16string file = Text(FileName);
    if (pdf->SaveToFile(file) != 1) {
      Fail("SaveToFile", file, "cannot write", pdf->LastErrorCode(), pdf->LastErrorText());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    try {
      if (pdf->FixProducer(file) != 1) {
        Fail("SaveToFile", file, "saved, but could not stamp the maker into", pdf->LastErrorCode(),
             pdf->LastErrorText());
      }
    } catch (const std::exception& e) {
      // Caught here because Run would return a failing HRESULT and lose the fact that the file was
      // saved.
      FErrorMessage = "SaveToFile: saved \"" + com::Utf16ToUtf8(file) +
                      "\", but could not stamp the maker: " + e.what();
    }
  });
}

HRESULT TQuarvelX::SetFormFieldValueByTitle(BSTR Index, BSTR Value, int32_t* Result) {
  if (!Result) return com::E_POINTER;
  return Run([&] {
    const std::u16string title = Text(Index);
    int32_t r = pdf->SetFormFieldValueByTitle(title, Text(Value));
    if (r != 1) Fail("SetFormFieldValueByTitle", title, "no field takes a value under the title", 0);
    *Result = r;
  });
}

// The result is nulled before Run, so a wrong thread or an exception leaves null, not a stray
// pointer. On success the client owns the new BSTR.
HRESULT TQuarvelX::GetFormFieldValue(int32_t Index, BSTR* Result) {
  if (!Result) return com::E_POINTER;
  *Result = nullptr;
  return Run([&] { *Result = NewBstr(pdf->GetFormFieldValue(Index)); });
}

HRESULT TQuarvelX::GetFormFieldType(int32_t Index, int32_t* Result) {
  if (!Result) return com::E_POINTER;
  return Run([&] {
    int32_t t = pdf->GetFormFieldType(Index);
    *Result = t;
  });
}

HRESULT TQuarvelX::GetFormFieldTitle(int32_t Index, BSTR* Result) {
  if (!Result) return com::E_POINTER;
  *Result = nullptr;
  return Run([&] { *Result = NewBstr(pdf->GetFormFieldTitle(Index)); });
}

HRESULT TQuarvelX::GetFormFieldValueByTitle(BSTR Index, BSTR* Result) {
  if (!Result) return com::E_POINTER;
  *Result = nullptr;
  return Run([&] { *Result = NewBstr(pdf->GetFormFieldValueByTitle(Text(Index))); });
}

// Late-bound calls arrive here with their arguments coerced to the declared
// types; each dispatch id goes to its member of the dual interface.
HRESULT TQuarvelX::CallMember(const com::MemberDesc& m, VARIANT* a, VARIANT* ret) {
  // The BSTR passes to ret, whose owner then frees it; nothing here may free b afterwards.
  auto bstrOut = [&](BSTR b) {
    ret->vt = com::VT_BSTR;
    ret->bstrVal = b;
  };
  auto intOut = [&](int32_t v) {
    ret->vt = com::VT_I4;
    ret->lVal = v;
  };
  // The starting values matter when a member fails: bstrOut and intOut run whatever hr is, so a
  // PageCount refused for its thread gives VT_I4 with 0, and a refused string gives VT_BSTR with
  // null.
  BSTR b = nullptr;
  int32_t i = 0;
  HRESULT hr = com::DISP_E_MEMBERNOTFOUND;
  switch (m.id) {
    case 0xC9: hr = Convert(a[0].bstrVal, a[1].bstrVal, a[2].bstrVal); break;
    case 0xCA:
      // Reading and writing LogFile share one id, so kind decides; any kind other than a put is
      // taken as a read.
      if (m.kind == com::INVOKE_PROPERTYPUT) {
        hr = put_LogFile(a[0].bstrVal);
      } else {
        hr = get_LogFile(&b);
        bstrOut(b);
      }
      break;
    case 0xCB: hr = About(); break;
    case 0xCC: hr = get_ErrorMessage(&b); bstrOut(b); break;
    case 0xCD: hr = ConvertString(a[0].bstrVal, a[1].bstrVal, &b); bstrOut(b); break;
    case 0xCF: hr = PageCount(a[0].bstrVal, &i); intOut(i); break;
    case 0xD0: hr = LoadFromFile(a[0].bstrVal); break;
    case 0xD1: hr = get_FormFieldCount(&i); intOut(i); break;
    case 0xD2: hr = SetFormFieldValue(a[0].lVal, a[1].bstrVal); break;
    case 0xD3: hr = SaveToFile(a[0].bstrVal); break;
    case 0xD4: hr = SetFormFieldValueByTitle(a[0].bstrVal, a[1].bstrVal, &i); intOut(i); break;
    case 0xD5: hr = GetFormFieldValue(a[0].lVal, &b); bstrOut(b); break;
    case 0xD6: hr = GetFormFieldType(a[0].lVal, &i); intOut(i); break;
    case 0xD7: hr = GetFormFieldTitle(a[0].lVal, &b); bstrOut(b); break;
    case 0xD8: hr = GetFormFieldValueByTitle(a[0].bstrVal, &b); bstrOut(b); break;
    default: break;
  }
  return hr;
}

}  // namespace quarvel::server
