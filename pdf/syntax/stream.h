// TPDFStream: a stream dictionary with its raw (still encoded) data.
#pragma once

#include <functional>
#include <iosfwd>

#include "pdf/syntax/object.h"

namespace quarvel::pdf {

class TPDFDictionary;

// Resolves a reference met while decoding (in Filter or its array).
using TPDFObjectLookup = std::function<TPDFObject*(TPDFIndRef* ref)>;

class TPDFStream final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'S';
  // dict is never nullptr (the factory supplies a new one when needed).
  TPDFStream(TPDFCreateKey, TPDFStructure* owner, TPDFDictionary* dict, TBytes data)
      : TPDFObject(owner, kSpyType), FDictionary(dict), FStream(std::move(data)) {}

  TPDFDictionary* GetDictionary() const { return FDictionary; }
  // The raw data as stored in the file (before decryption and decoding).
  // Data that was dropped is read again first.
  const TBytes& GetStream() const {
    if (FDropped) Reload();
    return FStream;
  }

  // The data can be read again from where it lies in the loaded file
  // (pos and length there, before decryption). Any change of the data
  // ends the link.
  void SetSourceLink(int64_t pos, int64_t length) {
    FSourcePos = pos;
    FSourceLength = length;
  }
  bool HasSourceLink() const { return FSourcePos >= 0; }
  int64_t SourcePos() const { return FSourcePos; }
  int64_t SourceLength() const { return FSourceLength; }
  // Frees the data of a linked stream until it is asked for again (through
  // the factory's reload handler); false when there is no link or nothing
  // to free. No view of the old data may be in use.
  bool DropData();
  bool DataDropped() const { return FDropped; }

  // Replaces the raw data and sets Length to its size.
  void SetStream(TBytes data);
  // Stores data, Flate-encoded with compress; Filter becomes FlateDecode or
  // is removed, together with its decoding parameters.
  void SetTo(TBytesView data, bool compress);
  void SetToTextString(TWideView text, bool compress);
  // Reads the whole input from its start, like SetTo; an empty input only
  // sets Length.
  void ReadFromStream(std::istream& input, bool deflate);
  // Takes dict as the stream dictionary; nullptr is ignored.
  void SetDict(TPDFDictionary* dict);

  // An auxiliary object the document attaches (an object stream's parsed
  // contents, for example); borrowed like any other object.
  TPDFObject* GetLinkedObject() const { return FLinkedObject; }
  void SetLinkedObject(TPDFObject* obj) { FLinkedObject = obj; }

  // The data after the filter chain of Filter/DecodeParms.
  TBytes GetDecodedStream() const;
  TBytes GetDecodedStreamWithLookup(const TPDFObjectLookup& lookup) const;
  // The decoded data read as a text string.
  TWideText GetDecodedTextStream() const;

  bool HasChild(const TPDFObject* obj) const override;

 protected:
  void WriteTo(TBytes& out, int depth) const override;
  bool HasChangedAt(int depth) const override;
  void ShiftAt(int32_t offset, bool zeroGen, int depth) override;

 private:
  ~TPDFStream() override = default;
  // Removes Filter and every entry that only makes sense with it.
  void PurgeFilter();

  void Reload() const;

  TPDFDictionary* FDictionary;
  // Read again on demand after DropData: the data is the same bytes.
  mutable TBytes FStream;
  mutable bool FDropped = false;
  int64_t FSourcePos = -1;
  int64_t FSourceLength = 0;
  TPDFObject* FLinkedObject = nullptr;
};

}  // namespace quarvel::pdf
