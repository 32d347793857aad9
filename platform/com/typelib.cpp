/*
 * Turns the text description of a type library into a TypeLibDesc and answers questions about it.
 * ParseTypeLib splits the text into lines, Words splits a line into words, and the first word
 * selects how the rest is read; the first error ends the parse. The finished description is then
 * only read: by name through IdOfName, by dispatch id and call kind through Find, or through the
 * ITypeInfo object that CreateTypeInfo makes. That object shares ownership of the description,
 * because it hands out pointers into it.
 */
#include "platform/com/typelib.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/com/refcounted.h"

namespace quarvel::com {

// Counts the parameters a caller has to supply. For (in BSTR a, out long b, retval bool c) the
// result is 1.
int MemberDesc::InCount() const {
  int n = 0;
  for (const auto& p : params)
    if (!p.retval && !p.out) ++n;
  return n;
}

// Gives the first parameter marked retval, or nullptr when there is none. The pointer leads into
// params and is valid only as long as the member description is.
const ParamDesc* MemberDesc::Retval() const {
  for (const auto& p : params)
    if (p.retval) return &p;
  return nullptr;
}

const MemberDesc* InterfaceDesc::Find(DISPID id, WORD flags) const {
  // One id may stand for several members, typically the get and put of a property, so candidates
  // are collected by kind before the flags decide. If two members share both id and kind, the
  // later one wins.
  const MemberDesc* method = nullptr;
  const MemberDesc* get = nullptr;
  const MemberDesc* put = nullptr;
  for (const auto& m : members) {
    if (m.id != id) continue;
    if (m.kind == INVOKE_FUNC) method = &m;
    if (m.kind == INVOKE_PROPERTYGET) get = &m;
    if (m.kind == INVOKE_PROPERTYPUT) put = &m;
  }
  // A put never falls back to another kind: without a put member the result is nullptr, even if
  // the property can be read.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return put;
  // Hosts may set the method and get flags together. The method is then preferred, and a plain
  // property is still found by the next line.
  if ((flags & DISPATCH_METHOD) && method) return method;
  if ((flags & DISPATCH_PROPERTYGET) && get) return get;
  // Script hosts call argument-less methods as property gets.
  if ((flags & DISPATCH_PROPERTYGET) && method) return method;
  return nullptr;
}

namespace {
// Compares UTF-16 text with a stored name, ignoring case for ASCII only. Equal lengths can be
// required up front because a matching name has one unit per byte; a character above 0x7F never
// matches.
bool SameNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char y = b[i];
    if (x > 0x7F) return false;
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y)))
      return false;
  }
  return true;
}
}  // namespace

// The first match decides. A propget and a propput of one name should therefore carry the same id,
// since Find tells them apart by kind and not by name.
DISPID InterfaceDesc::IdOfName(std::u16string_view name) const {
  for (const auto& m : members)
    if (SameNoCase(name, m.name)) return m.id;
  return DISPID_UNKNOWN;
}

const InterfaceDesc* TypeLibDesc::FindInterface(std::string_view n) const {
  for (const auto& i : interfaces)
    if (i.name == n) return &i;
  return nullptr;
}

// The reverse of TypeOf below: a type added to one has to be added to the other, or it could be
// parsed but not named.
const char* VarTypeName(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return "BSTR";
    case VT_I4: return "long";
    case VT_I2: return "short";
    case VT_R8: return "double";
    case VT_BOOL: return "bool";
    case VT_VARIANT: return "VARIANT";
    default: return "?";
  }
}

namespace {

// Splits one line into words; a quoted text is one word (quotes removed),
// and the characters ( ) , are words of their own.
std::vector<std::string> Words(std::string_view line, bool* quotedLast) {
  std::vector<std::string> out;
  size_t i = 0;
  *quotedLast = false;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      size_t j = line.find('"', i + 1);
      // A quote that is never closed runs to the end of the line. An empty pair of quotes still
      // yields a word, so an empty help text keeps its place in the word count.
      if (j == std::string_view::npos) j = line.size();
      out.emplace_back(line.substr(i + 1, j - i - 1));
      i = j + 1;
    } else if (c == '(' || c == ')' || c == ',') {
      out.emplace_back(1, c);
      ++i;
    } else {
      size_t j = i;
      // A plain word also ends at a bracket, comma or quote, so "(in long a)" needs no extra
      // spaces and gives the words ( in long a ).
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '(' &&
             line[j] != ')' && line[j] != ',' && line[j] != '"' && line[j] != '\r')
        ++j;
      out.emplace_back(line.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

std::optional<VARTYPE> TypeOf(std::string_view w) {
  if (w == "BSTR") return VT_BSTR;
  if (w == "long") return VT_I4;
  if (w == "short") return VT_I2;
  if (w == "double") return VT_R8;
  if (w == "bool") return VT_BOOL;
  if (w == "VARIANT") return VT_VARIANT;
  return std::nullopt;
}

}  // namespace

std::optional<TypeLibDesc> ParseTypeLib(std::string_view text, std::string* error) {
  TypeLibDesc lib;
  InterfaceDesc* current = nullptr;
  bool haveLib = false;
  int lineNo = 0;
  auto fail = [&](const std::string& why) -> std::optional<TypeLibDesc> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  size_t pos = 0;
  // The comparison is <= so that a last line without a newline is read. A text that ends in a
  // newline yields one more, empty line, which is skipped; pos then lies beyond the size and the
  // loop ends.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    bool q;
    std::vector<std::string> w = Words(line, &q);
    // A # starts a comment only as the first character of the first word; later in a line it is
    // ordinary text.
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& kw = w[0];
    if (kw == "library") {
      if (w.size() != 5) return fail("library NAME {LIBID} MAJOR.MINOR \"help\"");
      auto g = GuidFromString(w[2]);
      if (!g) return fail("bad library id");
      lib.name = w[1];
      lib.libid = *g;
      if (std::sscanf(w[3].c_str(), "%d.%d", &lib.major, &lib.minor) != 2) return fail("bad version");
      lib.help = w[4];
      haveLib = true;
    } else if (kw == "interface") {
      // An interface inside an open one is refused. This also protects current, which points into
      // lib.interfaces: the vector grows only while current is null, so a reallocation cannot
      // leave it dangling.
      if (w.size() < 4 || current) return fail("interface NAME {IID} flags... \"help\"");
      auto g = GuidFromString(w[2]);
      if (!g) return fail("bad interface id");
      InterfaceDesc d;
      d.name = w[1];
      d.iid = *g;
      // The words between the id and the last one are flags; the last word is the help text. With
      // four words there are no flags.
      for (size_t k = 3; k + 1 < w.size(); ++k) {
        if (w[k] == "dual") d.dual = true;
        else if (w[k] == "oleautomation") d.oleautomation = true;
        else if (w[k] == "dispatchable") d.dispatchable = true;
        else return fail("unknown interface flag " + w[k]);
      }
      d.help = w.back();
      lib.interfaces.push_back(std::move(d));
      current = &lib.interfaces.back();
    } else if (kw == "end") {
      if (!current) return fail("end outside an interface");
      current = nullptr;
    } else if (kw == "method" || kw == "propget" || kw == "propput") {
      if (!current) return fail("member outside an interface");
      if (w.size() < 6 || w[4] != "(" || w.back() != ")") return fail("KIND DISPID NAME \"help\" (params)");
      MemberDesc m;
      m.kind = kw == "method" ? INVOKE_FUNC : kw == "propget" ? INVOKE_PROPERTYGET : INVOKE_PROPERTYPUT;
      char* end = nullptr;
      // Base 0 accepts decimal, 0x hexadecimal and negative ids; an id with characters left over
      // is refused on the next line.
      m.id = static_cast<DISPID>(std::strtol(w[1].c_str(), &end, 0));
      if (!end || *end) return fail("bad dispatch id");
      m.name = w[2];
      m.help = w[3];
      size_t k = 5;
      while (k < w.size() - 1) {
        if (k + 2 >= w.size()) return fail("DIR TYPE NAME");
        ParamDesc p;
        // A retval is marked as out as well, so code that looks only at out also sees it.
        if (w[k] == "retval") p.out = p.retval = true;
        else if (w[k] == "out") p.out = true;
        else if (w[k] != "in") return fail("parameter direction in/out/retval");
        auto t = TypeOf(w[k + 1]);
        if (!t) return fail("unknown type " + w[k + 1]);
        p.type = *t;
        p.name = w[k + 2];
        m.params.push_back(std::move(p));
        k += 3;
        if (w[k] == ",") ++k;
        else if (w[k] != ")") return fail("expected , or )");
      }
      current->members.push_back(std::move(m));
    } else if (kw == "coclass") {
      if (w.size() != 6 || w[3] != "default") return fail("coclass NAME {CLSID} default INTERFACE \"help\"");
      auto g = GuidFromString(w[2]);
      if (!g) return fail("bad class id");
      // The interface is stored by name and checked after the last line, so a coclass may come
      // before the interface it names.
      lib.coclasses.push_back(CoClassDesc{w[1], *g, w[4], w[5]});
    } else {
      return fail("unknown keyword " + kw);
    }
  }
  if (!haveLib) return fail("no library line");
  if (current) return fail("interface without end");
  for (const auto& c : lib.coclasses)
    if (!lib.FindInterface(c.defaultInterface)) return fail("coclass names an unknown interface");
  return lib;
}

namespace {

// An ITypeInfo over one interface of a parsed library. RefCounted supplies the counting and
// answers IUnknown; Lookup adds ITypeInfo.
class TypeInfo final : public RefCounted<ITypeInfo> {
 public:
  TypeInfo(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface)
      : lib_(std::move(lib)), iface_(iface) {}

  HRESULT QUARVEL_COMCALL GetGuid(GUID* g) override {
    if (!g) return E_POINTER;
    *g = iface_->iid;
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL GetFuncCount(UINT* n) override {
    if (!n) return E_POINTER;
    *n = static_cast<UINT>(iface_->members.size());
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL GetFuncDesc(UINT index, const MemberDesc** d) override {
    if (!d) return E_POINTER;
    // The description handed out is not a copy. It points into the library, so the caller must not
    // use it after the library is gone.
    if (index >= iface_->members.size()) return TYPE_E_ELEMENTNOTFOUND;
    *d = &iface_->members[index];
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL GetIDsOfNames(const OLECHAR* const* names, UINT n, MEMBERID* ids) override {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < n; ++i) {
      // The loop goes on after an unknown name so that ids is filled completely. If "Open" is
      // known and "Nope" is not, the first id is valid, the second is DISPID_UNKNOWN, and the
      // result is DISP_E_UNKNOWNNAME.
      ids[i] = names[i] ? iface_->IdOfName(names[i]) : DISPID_UNKNOWN;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT QUARVEL_COMCALL GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc) override {
    const std::string* n = nullptr;
    const std::string* h = nullptr;
    // DISPID_UNKNOWN asks about the interface itself. Other ids give the first member that carries
    // them, so the get and put of a property share the texts of whichever was declared first.
    if (id == DISPID_UNKNOWN) {
      n = &iface_->name;
      h = &iface_->help;
    } else {
      for (const auto& m : iface_->members)
        if (m.id == id) {
          n = &m.name;
          h = &m.help;
          break;
        }
    }
    if (!n) return TYPE_E_ELEMENTNOTFOUND;
    // Either out pointer may be null when the caller wants only the other text.
    if (name) *name = BstrFromUtf8(*n);
    if (doc) *doc = BstrFromUtf8(*h);
    return S_OK;
  }

 private:
  void* Lookup(REFIID riid) override { return riid == IID_ITypeInfo ? static_cast<ITypeInfo*>(this) : nullptr; }
  // Keeps the description alive, and with it iface_, which is a plain pointer into it.
  std::shared_ptr<const TypeLibDesc> lib_;
  const InterfaceDesc* iface_;
};

}  // namespace

// iface must belong to lib, as only lib is kept alive. The object starts with one reference, which
// the caller owns and has to release.
ITypeInfo* CreateTypeInfo(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface) {
  return new TypeInfo(std::move(lib), iface);
}

}  // namespace quarvel::com
