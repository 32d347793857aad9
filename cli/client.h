// A late-bound client of the converter object: it loads the server, asks
// its class factory for an object and calls members by name through
// GetIDsOfNames and Invoke, as a script host does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/com.h"

namespace quarvel::cli {

struct CallResult {
  com::HRESULT hr = com::S_OK;
  bool hasValue = false;
  std::string value;        // the result as text
  std::string description;  // the failure's description, when it has one
  std::string source;
};

class Client {
 public:
  // Loads the server library and creates one object. On failure ok() is
  // false and error() says why.
  static std::unique_ptr<Client> FromLibrary(const std::string& path);
  static std::unique_ptr<Client> FromRegistry(const std::string& progId);
  ~Client();

  bool ok() const { return object_ != nullptr; }
  const std::string& error() const { return error_; }

  // kind: DISPATCH_METHOD (or'ed with PROPERTYGET, as script hosts do) or
  // DISPATCH_PROPERTYPUT; args in the caller's order, as text.
  CallResult Call(const std::string& member, com::WORD kind, const std::vector<std::string>& args);
  // Calls the member and returns its text result; "" on failure.
  std::string Text(const std::string& member, const std::vector<std::string>& args = {});
  // The object's ErrorMessage after the last call.
  std::string ErrorMessage();

  // The members of the object's interface as its type information
  // describes them, in table order; empty when it gives none.
  const std::vector<com::MemberDesc>& Members();
  // The member a call of this kind by this name reaches (names in any
  // case, as GetIDsOfNames takes them), or null.
  const com::MemberDesc* FindMember(const std::string& name, com::WORD kind);
  // The version of the server's type library ("1.0"), "" when unknown.
  // The server tells it only in the registration it writes, so it
  // registers itself into a scratch store that is removed again.
  std::string ServerVersion();
  const std::string& serverPath() const;

 private:
  Client() = default;
  void Create(const com::CLSID& clsid);
  std::unique_ptr<com::InprocServer> server_;
  com::IDispatch* object_ = nullptr;
  com::CLSID clsid_{};
  std::string error_;
  bool membersRead_ = false;
  std::vector<com::MemberDesc> members_;
};

// "SaveToFile(BSTR FileName)", "LogFile: BSTR, read/write" and the like:
// how a member is called, for help texts. A property's get and put are
// described together by the get (or the put when there is no get).
std::string DescribeMember(const com::MemberDesc& m, const std::vector<com::MemberDesc>& all);

// "DISP_E_UNKNOWNNAME (0x80020006)".
std::string DescribeHr(com::HRESULT hr);

}  // namespace quarvel::cli
