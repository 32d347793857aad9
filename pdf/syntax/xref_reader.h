// TPDFXRefReader: finds the newest cross-reference section of a file and
// walks the chain of older ones (classic tables, cross-reference streams,
// hybrid files), reporting every entry, trailer and section position to its
// owner, which builds its own table from the reports.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <unordered_set>

#include "pdf/syntax/byte_source.h"
#include "base/bytes.h"
#include "base/diagnostics.h"

namespace quarvel::pdf {

class TPDFDictionary;
class TPDFStructure;

// One entry. type 'n': n is the byte offset of object objNum, gen its
// generation. 'f': a free entry (n: next free object). 'c': the object
// lies in object stream n at index gen. ' ': an entry of unknown type.
using TPDFXRefItemEvent = std::function<void(int32_t objNum, int64_t n, int32_t gen, char type)>;
// The PDF text of a trailer dictionary (or of a cross-reference stream's
// dictionary).
using TPDFXRefTrailerEvent = std::function<void(TBytesView trailer)>;
// The position of each section about to be read; its negation when that
// section could not be read.
using TPDFXRefReadEvent = std::function<void(int64_t pos)>;

class TPDFXRefReader {
 public:
  explicit TPDFXRefReader(TBytesView file) : FSource(file) {}
  explicit TPDFXRefReader(std::istream& file) : FSource(file) {}
  explicit TPDFXRefReader(TPDFSource& file) : FSource(file) {}

  void SetOnXRefItem(TPDFXRefItemEvent handler) { FOnXRefItem = std::move(handler); }
  void SetOnXRefTrailer(TPDFXRefTrailerEvent handler) { FOnXRefTrailer = std::move(handler); }
  void SetOnXRefRead(TPDFXRefReadEvent handler) { FOnXRefRead = std::move(handler); }
  // Sections that cannot be read, entries past the limits and repaired
  // entries are reported here (borrowed, may be null).
  void SetDiagnostics(diag::TDiagnostics* sink) { FDiagnostics = sink; }
  // Added to every position before bytes are read (junk before the header).
  void SetOffset(int64_t offset) { FOffset = offset; }

  // The number after the last "startxref" before the last "%%EOF"; 0 when
  // either is missing.
  int64_t FindXRefPos();
  // Reads the section at start and every older one it links to, newest
  // first. True when the chain was read to its end. Sections are read at
  // most once each and at most limits::kMaxXrefSections in all.
  bool ReadXRef(int64_t start);

  bool HasXRefStream() const { return FHasXRefStream; }
  bool IsHybrid() const { return FHybrid; }
  int SubsectionCount() const { return FSubsectionCount; }
  // A table's entries were interrupted: an entry that is not one (a
  // comment, junk, a short line), or text other than white space between
  // the last subsection and "trailer". The entries after the break may
  // be missing or wrong.
  bool TableBroken() const { return FTableBroken; }
  int PrevCount() const { return FPrevCount; }
  // Sections read so far (each counts once, readable or not).
  int SectionsRead() const { return FSectionsRead; }
  // Bytes the reader has looked at so far: searched, parsed as
  // dictionaries and read as table entries. Work that tests can bound by
  // the size of the input.
  int64_t BytesScanned() const { return FSource.BytesSearched() + FBytesParsed; }

 private:
  // Links found in one section: the older section, the hybrid stream.
  struct TSectionLinks {
    int64_t Prev = 0;
    int64_t XRefStm = 0;
  };

  bool ReadSection(int64_t start, TSectionLinks& links);
  bool ReadTable(int64_t pos, TSectionLinks& links);
  bool ReadTableSubsection(int64_t& pos);
  bool ReadStream(int64_t objPos, int64_t afterObj, TSectionLinks& links);
  // The dictionary at pos (physical), parsed into factory; nullptr when
  // none is there.
  TPDFDictionary* ParseDictionaryAt(int64_t pos, TPDFStructure& factory, size_t& length);
  void ReportItem(int64_t objNum, int64_t n, int64_t gen, char type) const;
  int64_t Physical(int64_t pos) const { return pos + FOffset < 0 ? 0 : pos + FOffset; }

  TByteSource FSource;
  TPDFXRefItemEvent FOnXRefItem;
  TPDFXRefTrailerEvent FOnXRefTrailer;
  TPDFXRefReadEvent FOnXRefRead;
  diag::TDiagnostics* FDiagnostics = nullptr;
  int64_t FOffset = 0;
  bool FHasXRefStream = false;
  bool FHybrid = false;
  int FSubsectionCount = 0;
  bool FTableBroken = false;
  int FPrevCount = 0;
  int FSectionsRead = 0;
  int64_t FBytesParsed = 0;
  std::unordered_set<int64_t> FStartList;  // sections already read (loop guard)
};

}  // namespace quarvel::pdf
