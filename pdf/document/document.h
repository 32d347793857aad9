// TPDFDocument: one PDF document. A file is kept open and read on demand
// (bytes given as a string or stream are kept in memory); loading reads
// only the header, the cross-reference data, the trailer, the encryption
// dictionary, the catalog and the page tree root, and every other indirect
// object is parsed (and decrypted) the first time it is asked for. Stream
// data read from the source can be dropped and is read again when needed.
// Saving writes the whole document anew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "pdf/document/ind_obj.h"
#include "pdf/document/output_sink.h"
#include "pdf/document/page_tree.h"
#include "pdf/document/xref_table.h"
#include "pdf/syntax/crypt.h"
#include "pdf/syntax/source.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {

class TKexRawAnalyser;
class TPDFMetadataLink;
class TPDFObjectStream;

// Results of loading.
inline constexpr int kLoadOK = 0;
inline constexpr int kLoadBadPassword = 1;
inline constexpr int kLoadFailed = 2;

class TPDFDocument {
 public:
  TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;
  ~TPDFDocument();

  // 0 loaded; 1 the password was not accepted; 2 not a loadable PDF. A
  // failed load leaves the document empty but for the warnings of the
  // attempt. Running out of memory is no verdict on the file:
  // std::bad_alloc passes to the caller.
  int LoadFromStream(std::istream& stream, TWideView password = {});
  int LoadFromString(TBytes bytes, TWideView password = {});
  // The file stays open while the document reads from it; a file cut
  // short meanwhile gives warnings and objects that read as null.
  int LoadFromFile(const std::filesystem::path& fileName, TWideView password = {});
  // The blank document: one empty US Letter page.
  void CreateBlank();

  // A full rewrite: header, every object once, one cross-reference table
  // and the trailer. An encrypted document is written encrypted. False
  // when writing failed.
  bool SaveToSink(TPDFOutputSink& sink);
  bool SaveToStream(std::ostream& stream);
  // Writes through a temporary file that replaces fileName only once it is
  // complete; on failure fileName is untouched (see SaveFileReplacing for
  // links, read-only files and leftovers). The target may be the file the
  // document was loaded from.
  bool SaveToFile(const std::filesystem::path& fileName, const TPDFSaveFault& fault = {});
  // Why the last save failed: the system's reason for a failure of the
  // file ("Permission denied", "No space left on device"), else the
  // writer's ("out of memory", ...); empty after a save that succeeded.
  const std::string& LastSaveError() const { return FSaveError; }

  TPDFStructure& Structure() { return FStructure; }
  TPDFDictionary* GetTrailer() const { return FTrailer; }
  // The catalog; created (and registered under Root) when missing.
  TPDFDictionary* GetCatalog();
  // The Info dictionary; created (and registered under Info) when missing.
  TPDFDictionary* GetInfoDict();
  // The trailer's ID array; created when missing.
  TPDFArray* GetID();
  TPDFPageTree& PageTree() { return *FPageTree; }
  TPDFDictionary* GetPagesRoot() const { return FPageTree->Root(); }
  int GetPageCount() { return FPageTree->GetPageCount(); }

  // Info entries: a string's bytes (or a stream's decoded data), and the
  // same read as text.
  TBytes GetRawInfo(TBytesView key);
  TWideText GetInfo(TBytesView key);
  // Stores the value as a string entry, mirrors it into the XMP packet and
  // refreshes the Metadata stream. "dc:subject" and "xmpMM:subject" only
  // go to the packet.
  void SetInfo(TBytesView key, TWideView value);
  void SetRawInfo(TBytesView key, TBytesView value);
  // After this the Metadata stream is the caller's: Info changes no longer
  // rewrite it.
  void SetXMPExplicit(bool value) { FXMPExplicit = value; }

  // The holder of object objNum (the generation is not compared), or
  // nullptr.
  TPDFIndObj* FindObj(int32_t objNum, int32_t genNum = 0) const;
  // The one place references are resolved: the object of objNum, parsed
  // and decrypted; nullptr for a missing object or one that is being
  // parsed right now.
  TPDFObject* Resolve(int32_t objNum, int32_t genNum = 0);
  // Registers obj as a new indirect object (the highest number + 1,
  // generation 0) and returns a new reference to it.
  TPDFIndRef* NewObjRef(TPDFObject* obj);
  // Holders in writing order: position in the loaded file, objects from
  // object streams first, new objects last.
  int GetIndObjCount() const { return static_cast<int>(FIndObjList.size()); }
  TPDFIndObj* GetIndObj(int index) const;

  TPDFEncrypted GetEncrypted() const;
  bool IsUserPassword() const { return FPasswordKind == pkUser; }
  bool IsOwnerPassword() const { return FPasswordKind == pkOwner; }
  bool UserPasswordBlank() const { return FUserPasswordBlank; }

  const TBytes& GetVersion() const { return FVersion; }
  void SetVersion(TBytesView version);
  // The cross-reference data was rebuilt by a scan of the file.
  bool IsRepaired() const { return FDiagnostics.HasRepairs(); }
  // What was repaired or skipped while the document was read: loading,
  // and every object parsed, decrypted or decoded since.
  const diag::TDiagnostics& Diagnostics() const { return FDiagnostics; }
  diag::TDiagnostics& Diagnostics() { return FDiagnostics; }
  bool IsLinearized() const { return FLinearized; }
  bool HasXRefStream() const { return FHasXRefStream; }
  bool IsHybrid() const { return FIsHybrid; }
  bool GetChanged() const { return FChanged; }
  int64_t SourceFileSize() const { return FSourceFileSize; }
  // Where the loaded bytes are read from.
  const TPDFSource& Source() const { return *FSource; }

  // Frees the data of the streams read since the last call that can be
  // read again from the source: unchanged streams of the loaded file.
  // Objects stay where they are (borrowers keep their pointers); only the
  // bytes go. No view of a stream's data may be held across the call.
  // Returns the bytes freed.
  int64_t ReleaseReadData();

 private:
  friend class TPDFIndObj;

  struct TObjectStreamSlot {
    std::unique_ptr<TPDFObjectStream> Stream;
    bool Busy = false;  // being decoded right now
  };

  void Reset();
  // Reset, but the warnings stay (after a failed load).
  void ResetKeepingWarnings();
  void InstallHandlers();
  int OpenStep(TWideView password);
  bool ReadCrossReference();
  bool RebuildObjects();
  void AddObjectStreamMembers();
  void SynthesizeTrailer();
  void BuildObjectList(const TXRefTable& table);
  void TakeTrailer(TBytesView text);
  int SetUpEncryption(TWideView password);
  void DecryptWholeDocument();
  TPDFDictionary* FindPagesRoot();
  void DetectLinearization();
  void LoadMetadata();
  void RefreshMetadata();
  int32_t RegisterObject(TPDFObject* obj);
  void AddHolder(std::unique_ptr<TPDFIndObj> holder);
  void RemoveHolder(int32_t objNum);
  // The first bytes of a holder's text, for a quick look before parsing.
  TBytes HolderHead(const TPDFIndObj& holder) const;
  void WriteDocument(TPDFOutputSink& sink);

  int LoadFromSource(std::unique_ptr<TPDFSource> source, TWideView password);
  // The data of a stream whose bytes were dropped, as first read.
  TBytes ReloadStream(const TPDFStream& stream);
  // A stream read from the source, for ReleaseReadData.
  void NoteStreamRead(int32_t objNum) { FStreamsRead.push_back(objNum); }
  // Before a file is replaced by a save: where it cannot be replaced while
  // open, the source moves into memory.
  void LetGoOfFile(const std::filesystem::path& fileName);

  // For the holders.
  TPDFSource& SourceData() { return *FSource; }
  bool CryptDecided() const { return FCryptDecided; }
  std::optional<TPDFObjPlace> RawPlace(int32_t objNum);
  // The scan of the whole file for object headers, made on first need.
  const TKexRawAnalyser& RawScan();
  const TPDFObjectStream* ObjectStreamAt(int32_t objStrNum);
  void DecryptHolderObject(int32_t objNum, int32_t genNum, TPDFObject* obj);

  // Before the factory: the factory and the readers borrow it.
  diag::TDiagnostics FDiagnostics;
  TPDFStructure FStructure;
  std::unique_ptr<TPDFSource> FSource;  // never null
  std::filesystem::path FSourcePath;     // of a file read on demand
  std::vector<int32_t> FStreamsRead;     // objects whose stream data was read
  int64_t FSourceFileSize = 0;
  TBytes FVersion;
  std::string FSaveError;
  TPDFDictionary* FTrailer = nullptr;
  std::vector<std::unique_ptr<TPDFIndObj>> FIndObjList;
  // Object numbers ascending, each with its holder (one holder a number).
  std::vector<std::pair<int32_t, TPDFIndObj*>> FIndObjIndex;
  std::map<int32_t, TObjectStreamSlot> FObjectStreams;
  std::unique_ptr<TKexRawAnalyser> FRawScan;  // made on first need
  std::vector<std::pair<int32_t, int>> FRawLast;  // number -> its last scan index
  std::vector<TXRefEntry> FReadCompressed;         // kept for a rebuild
  int32_t FMaxObjNum = 0;
  std::unique_ptr<TPDFPageTree> FPageTree;
  std::unique_ptr<TPDFSecurityHandler> FSecurity;
  TPDFPasswordKind FPasswordKind = pkNone;
  std::unique_ptr<TPDFMetadataLink> FXMP;
  int64_t FXRefPos = -1;
  bool FHasXRefStream = false;
  bool FIsHybrid = false;
  bool FLinearized = false;
  bool FNoPagesDict = false;
  bool FUserPasswordBlank = false;
  bool FXMPExplicit = false;
  bool FChanged = false;
  // Whether the document is encrypted is known: until then parsed objects
  // are not marked decrypted (and object streams are not decoded).
  bool FCryptDecided = false;
};

}  // namespace quarvel::pdf
