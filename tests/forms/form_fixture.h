// A tiny object table for form tests: numbered objects written as PDF text,
// and the form loaded from object 1, the AcroForm dictionary.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "pdf/forms/forms.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::pdf {

class TTestStore final : public TPDFObjectStore {
 public:
  explicit TTestStore(const std::map<int, std::string>& objects) {
    for (const auto& [num, text] : objects) Put(num, text);
  }

  // "<< ... >> stream DATA" makes a stream whose data is DATA.
  void Put(int num, std::string_view text) {
    size_t length = 0;
    TPDFObject* obj = FStructure.DecodeWithLength(text, length);
    const size_t mark = text.find("stream", length);
    if (auto* dict = PDFCast<TPDFDictionary>(obj); dict != nullptr && mark != text.npos) {
      const std::string_view data = text.substr(std::min(text.size(), mark + 7));
      obj = FStructure.NewStreamWithDict(TBytes(data), dict);
    }
    obj->Own(num, 0);
    FObjects[num] = obj;
  }

  TPDFStructure& Structure() override { return FStructure; }
  TPDFObject* FindObject(int32_t objNum, int32_t genNum) override {
    auto it = FObjects.find(objNum);
    return it != FObjects.end() && genNum == 0 ? it->second : nullptr;
  }
  TPDFRefNum AddIndirect(TPDFObject* obj) override {
    const int num = FObjects.empty() ? 1 : FObjects.rbegin()->first + 1;
    obj->Own(num, 0);
    FObjects[num] = obj;
    return {num, 0};
  }
  void MarkChanged(TPDFRefNum ref) override { Changed.insert(ref.ObjNum); }

  TPDFDictionary* Dict(int num) { return PDFCast<TPDFDictionary>(FindObject(num, 0)); }
  // The object's PDF text ("" when there is none).
  std::string Text(int num) {
    TPDFObject* obj = FindObject(num, 0);
    return obj != nullptr ? obj->Output() : "";
  }
  // PDF text written the way objects write it, for comparisons.
  std::string Canonical(std::string_view text) { return FStructure.Decode(text)->Output(); }

  std::set<int> Changed;

 private:
  TPDFStructure FStructure;
  std::map<int, TPDFObject*> FObjects;
};

struct TFormFixture {
  explicit TFormFixture(const std::map<int, std::string>& objects) : Store(objects) {
    Form.Load(Store.Dict(1));
  }
  TTestStore Store;
  TPDFForm Form{Store};
};

// Records which fields asked for their appearances to be rebuilt.
class TRecordingBuilder final : public TFieldAppearanceBuilder {
 public:
  void UpdateAppearanceStream(TPDFField& field) override { Own.push_back(field.Title()); }
  void UpdateChildAppearanceStreams(TPDFField& field) override { Kids.push_back(field.Title()); }
  std::vector<TWideText> Own;
  std::vector<TWideText> Kids;
};

inline std::string U8(TWideView text) { return WideToUtf8(text); }

}  // namespace quarvel::pdf
