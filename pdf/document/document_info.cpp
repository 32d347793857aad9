// The Info dictionary, its mirror in the XMP packet, and the blank
// document.
#include "pdf/document/document.h"
#include "pdf/document/metadata_link.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {
namespace {

bool OnlyInPacket(TBytesView key) { return key == "dc:subject" || key == "xmpMM:subject"; }

}  // namespace

TBytes TPDFDocument::GetRawInfo(TBytesView key) {
  const auto* info = PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Info", true));
  if (info == nullptr) return {};
  const TPDFObject* value = info->FindValueByKeyName(key, true);
  if (const auto* str = PDFCast<TPDFString>(value)) return str->AsString();
  if (const auto* stream = PDFCast<TPDFStream>(value)) return stream->GetDecodedStream();
  return {};
}

TWideText TPDFDocument::GetInfo(TBytesView key) { return DecodeTextString(GetRawInfo(key)); }

void TPDFDocument::SetRawInfo(TBytesView key, TBytesView value) {
  TPDFDictionary* info = GetInfoDict();
  // A direct string is overwritten in place. An entry that refers to an
  // indirect object gets a new direct string instead: the object may be
  // shared (files give CreationDate and ModDate one date object), and
  // writing through it would change the other entries too.
  if (auto* str = PDFCast<TPDFString>(info->FindValueByKeyName(key, false))) {
    str->SetTo(value);
  } else {
    info->Add(key, FStructure.NewString(value));
  }
  FChanged = true;
}

void TPDFDocument::SetInfo(TBytesView key, TWideView value) {
  if (!OnlyInPacket(key)) SetRawInfo(key, EncodeTextString(value, 0));
  FXMP->Mirror(key, value);
  RefreshMetadata();
}

void TPDFDocument::RefreshMetadata() {
  if (GetEncrypted() != peDecrypted || FXMPExplicit) return;
  const TBytes packet = FXMP->SavePacket();
  if (packet.empty()) return;
  TPDFDictionary* catalog = GetCatalog();
  auto* stream = PDFCast<TPDFStream>(catalog->FindValueByKeyName("Metadata", true));
  if (stream == nullptr) {
    stream = FStructure.NewStreamWithDict(TBytes(), nullptr);
    catalog->Add("Metadata", NewObjRef(stream));
  }
  TPDFDictionary* dict = stream->GetDictionary();
  dict->Add("Type", FStructure.NewCommonName("Metadata"));
  dict->Add("Subtype", FStructure.NewCommonName("XML"));
  // Written in the clear: the old filter and its parameters go with it.
  for (const char* key : {"Filter", "DecodeParms", "DP", "DL"}) dict->DeleteEntryByKeyName(key);
  stream->SetStream(packet);
  FChanged = true;
}

void TPDFDocument::CreateBlank() {
  Reset();
  FVersion = "1.4";
  FCryptDecided = true;
  TPDFStructure& s = FStructure;
  TPDFDictionary* pages = s.NewDictionary();
  TPDFDictionary* page = s.NewDictionary();
  TPDFDictionary* catalog = s.NewDictionary();
  TPDFDictionary* info = s.NewDictionary();
  const double box[4] = {0, 0, TPDFPageTree::kDefaultWidth, TPDFPageTree::kDefaultHeight};

  pages->Add("Type", s.NewCommonName("Pages"));
  pages->Add("Count", s.NewNumeric(1));
  pages->Add("Kids", s.NewArray({s.NewIndirectRef(2, 0)}));
  page->Add("Type", s.NewCommonName("Page"));
  page->Add("Parent", s.NewIndirectRef(1, 0));
  page->Add("MediaBox", s.NewDoubleArray(box));
  page->Add("CropBox", s.NewDoubleArray(box));
  TPDFDictionary* resources = s.NewDictionary();
  resources->Add("ProcSet", s.NewArray({s.NewCommonName("PDF"), s.NewCommonName("Text"), s.NewCommonName("ImageB"),
                                        s.NewCommonName("ImageC"), s.NewCommonName("ImageI")}));
  page->Add("Resources", resources);
  catalog->Add("Type", s.NewName("Catalog"));
  catalog->Add("Pages", s.NewIndirectRef(1, 0));
  for (TPDFObject* obj : {static_cast<TPDFObject*>(pages), static_cast<TPDFObject*>(page),
                          static_cast<TPDFObject*>(catalog), static_cast<TPDFObject*>(info)}) {
    RegisterObject(obj);
  }
  FTrailer->Add("Root", s.NewIndirectRef(3, 0));
  FTrailer->Add("Info", s.NewIndirectRef(4, 0));
  GetID();
  FPageTree = std::make_unique<TPDFPageTree>(pages, GetIndObjCount());
  FPageTree->SetPage(1);
}

}  // namespace quarvel::pdf
