// The converter object: a thin layer over the engine. Convert and
// PageCount use engines of their own for one call; the form members work
// on the object's own engine, which keeps the loaded document.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/com/autoobject.h"
#include "server/iquarvelx.h"

namespace quarvel::server {

class TQuarvelX final : public com::AutoObject<IQuarvelX> {
 public:
  using EngineFactory = std::function<std::unique_ptr<engine::TxPDF>()>;

  TQuarvelX();
  ~TQuarvelX() override;

  // Tests hand in engines that fail on demand; null restores the real one.
  static void SetEngineFactory(EngineFactory factory);

  HRESULT QUARVEL_COMCALL Convert(BSTR SourceFile, BSTR DestFile, BSTR Params) override;
  HRESULT QUARVEL_COMCALL get_LogFile(BSTR* Value) override;
  HRESULT QUARVEL_COMCALL put_LogFile(BSTR Value) override;
  HRESULT QUARVEL_COMCALL About() override;
  HRESULT QUARVEL_COMCALL get_ErrorMessage(BSTR* Result) override;
  HRESULT QUARVEL_COMCALL ConvertString(BSTR SourceString, BSTR Params, BSTR* Out) override;
  HRESULT QUARVEL_COMCALL PageCount(BSTR FileName, int32_t* Result) override;
  HRESULT QUARVEL_COMCALL LoadFromFile(BSTR FileName) override;
  HRESULT QUARVEL_COMCALL get_FormFieldCount(int32_t* Value) override;
  HRESULT QUARVEL_COMCALL SetFormFieldValue(int32_t Index, BSTR Value) override;
  HRESULT QUARVEL_COMCALL SaveToFile(BSTR FileName) override;
  HRESULT QUARVEL_COMCALL SetFormFieldValueByTitle(BSTR Index, BSTR Value, int32_t* Result) override;
  HRESULT QUARVEL_COMCALL GetFormFieldValue(int32_t Index, BSTR* Result) override;
  HRESULT QUARVEL_COMCALL GetFormFieldType(int32_t Index, int32_t* Result) override;
  HRESULT QUARVEL_COMCALL GetFormFieldTitle(int32_t Index, BSTR* Result) override;
  HRESULT QUARVEL_COMCALL GetFormFieldValueByTitle(BSTR Index, BSTR* Result) override;

 protected:
  HRESULT CallMember(const com::MemberDesc& member, com::VARIANT* args, com::VARIANT* retval) override;

 private:
  static std::unique_ptr<engine::TxPDF> NewEngine();
  // Runs a member body: checks the thread, clears the message (unless
  // keepMessage), and turns an escaping failure into error information.
  template <class Body>
  HRESULT Run(Body&& body, bool keepMessage = false);
  void Fail(const std::string& operation, const std::u16string& file, const std::string& what,
            int32_t code, const std::string& detail = {}, const std::string& reason = {});

  std::u16string FLogFile;
  std::string FErrorMessage;  // UTF-8
  std::unique_ptr<engine::TxPDF> pdf;
};

}  // namespace quarvel::server
