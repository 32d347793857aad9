// How the renderer reaches the document's objects (the interpreter, colour
// spaces, functions and patterns alike): references are resolved through
// the renderer's lookup, and stream data is read between the renderer's
// decrypt and encrypt callbacks. Also the small readers of numbers and
// names that they all share.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "pdf/syntax/syntax.h"

namespace quarvel::render {

// Called with a stream before its data is read and after (the document
// decrypts on demand and restores the stored form afterwards).
using TPDFStreamCryptEvent = std::function<void(pdf::TPDFStream* stream)>;

struct TPDFObjectAccess {
  // Reference to object; when empty a reference asks its own factory.
  pdf::TPDFObjectLookup FOnFindObject;
  TPDFStreamCryptEvent FOnDecrypt;
  TPDFStreamCryptEvent FOnEncrypt;

  // The referenced object for a reference (one level), else obj itself.
  pdf::TPDFObject* Resolve(pdf::TPDFObject* obj) const;
  // The stream's data after decryption and its filter chain.
  pdf::TBytes DecodeStream(pdf::TPDFStream* stream) const;
  // The stream's data after decryption only, its filters not run.
  pdf::TBytes StoredStream(pdf::TPDFStream* stream) const;

  // A dictionary entry, one reference followed.
  pdf::TPDFObject* Entry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const;
  // The dictionary of a dictionary or of a stream, else nullptr.
  static pdf::TPDFDictionary* DictionaryOf(pdf::TPDFObject* obj);

  // A number (after resolving), else nothing; non-finite numbers count as
  // absent.
  std::optional<double> Number(pdf::TPDFObject* obj) const;
  // A number rounded to the nearest integer (halves to even); fallback when
  // absent or outside the 32-bit range.
  int32_t Integer(pdf::TPDFObject* obj, int32_t fallback) const;
  // The name's bytes (after resolving), else empty.
  pdf::TBytes Name(pdf::TPDFObject* obj) const;
  // Every element of an array as a number, a non-number counting as 0;
  // empty when obj is not an array.
  std::vector<double> Numbers(pdf::TPDFObject* obj) const;
  // The array's elements when it is an array of exactly count numbers.
  std::optional<std::vector<double>> ExactNumbers(pdf::TPDFObject* obj, size_t count) const;
};

}  // namespace quarvel::render
