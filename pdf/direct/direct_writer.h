// TSmartPDFWriter: the file that direct access writes: the header, every
// object as a plain indirect object, one cross-reference table with free
// entries for the numbers not written, and the trailer.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/document/output_sink.h"
#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFDictionary;

class TSmartPDFWriter {
 public:
  // The sink must outlive the writer.
  explicit TSmartPDFWriter(TPDFOutputSink& out) : FStream(out) {}

  // "%PDF-" version and a binary comment line.
  void New(TBytesView version);
  // "num gen obj", the object's text and "endobj". Generations are written
  // within 0..65535, here and in the table.
  void AddObject(int32_t objNum, int32_t genNum, TBytesView objectData);
  // The table for 0 up to the highest number written (numbers not written
  // are free entries chained to the next one), then the trailer, whose
  // Size is set to that count, and startxref.
  void AddTrailer(TPDFDictionary& trailer);

 private:
  struct TWritten {
    int32_t ObjNum;
    int32_t GenNum;
    int64_t Pos;
  };

  TPDFOutputSink& FStream;
  std::vector<TWritten> FObjects;
};

}  // namespace quarvel::pdf
