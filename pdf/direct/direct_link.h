// TSmartPDFLink: one file opened for direct access. It holds the file open
// for its whole life and owns the reader, the encryption state and the
// document over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <functional>
#include <memory>

#include "pdf/direct/direct_document.h"
#include "pdf/direct/direct_file_replace.h"
#include "pdf/direct/direct_info.h"
#include "pdf/direct/direct_reader.h"

namespace quarvel::pdf {

// Why a file did not open. opNone with a link that is not okay: an
// encryption no password opens, or a failure while building the link.
enum TSmartOpenProblem { opNone, opFileNotFound, opCouldNotOpen, opBadStructure, opBadPassword };

struct TSmartSaveOptions {
  // The PDF date ("D:20240131174502+01'00'") stamped as ModDate unless the
  // caller set ModDate itself; empty stamps nothing.
  TBytes ModDate;
  // Told the share of objects written (0..100) when it changes, and 100 at
  // the end.
  std::function<void(int32_t percent)> OnProgress;
};

class TSmartPDFLink {
 public:
  // Opens the file (read and write where possible unless readOnly; the
  // file is only ever read) and checks the password.
  TSmartPDFLink(const std::filesystem::path& fileName, bool readOnly, TWideView password);
  ~TSmartPDFLink();
  TSmartPDFLink(const TSmartPDFLink&) = delete;
  TSmartPDFLink& operator=(const TSmartPDFLink&) = delete;

  bool Okay() const { return FOkay; }
  TSmartOpenProblem OpenProblem() const { return FOpenProblem; }
  // Present exactly when the link is okay.
  TSmartPDFDocument* Document() const { return FDoc.get(); }
  TSmartPDFReader* Reader() const { return FReader.get(); }
  TSmartPDFInfo* Info() const { return FInfo.get(); }

  // Writes the whole document to outputName, which may be the file the
  // link reads. The old file is replaced only once every byte is written;
  // on failure it stays as it was and *reason (when given) says why. The
  // link stays open either way.
  TSmartReplaceResult SaveAsFile(const std::filesystem::path& outputName, const TSmartSaveOptions& options,
                                 std::string* reason = nullptr);

 private:
  void Open(const std::filesystem::path& fileName, bool readOnly, TWideView password);
  void WriteDocument(TPDFOutputSink& out, const TSmartSaveOptions& options);

  bool FOkay = false;
  TSmartOpenProblem FOpenProblem = opNone;
  // Freed in the reverse order: document, info, reader, file.
  std::unique_ptr<std::iostream> FInputStream;
  std::unique_ptr<TSmartPDFReader> FReader;
  std::unique_ptr<TSmartPDFInfo> FInfo;
  std::unique_ptr<TSmartPDFDocument> FDoc;
};

}  // namespace quarvel::pdf
