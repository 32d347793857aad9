#include "pdf/syntax/xref_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/syntax/char_class.h"
#include "base/limits.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

// A section position may point into blank lines before its keyword; this
// many bytes of white space are skipped looking for it.
constexpr int64_t kMaxBlankRunBeforeSection = 20480;
// Bytes looked at around a section position for "xref" or " obj".
constexpr int64_t kSectionWindowBefore = 10;
constexpr int64_t kSectionWindow = 40;
// A subsection header with its line end fits in this many bytes.
constexpr int64_t kSubsectionHeaderWindow = 64;
// Bytes kept after "startxref" when reading its number.
constexpr int64_t kStartXRefTail = 4096;
// Classic table entries: "oooooooooo ggggg t" and a two-byte line end.
constexpr int64_t kEntrySize = 20;
constexpr size_t kEntryTypeAt = 17;

TBytesView Trim(TBytesView s) {
  while (!s.empty() && static_cast<uint8_t>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<uint8_t>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

std::optional<int64_t> ParseInt64(TBytesView s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// A table field: digits after optional leading spaces, else -1.
int64_t EntryField(TBytesView s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), chars::IsDigit)) return -1;
  return ParseInt64(s).value_or(-1);
}

// A number entry as a non-negative position or count; 0 for anything else.
int64_t NonNegative(const TPDFObject* obj) {
  const auto* number = PDFCast<TPDFNumeric>(obj);
  if (number == nullptr || !(number->AsDouble() >= 0)) return 0;
  return static_cast<int64_t>(std::min(number->AsDouble(), 4.0e18));
}

uint64_t BigEndian(TBytesView bytes) {
  uint64_t v = 0;
  for (const char c : bytes) v = (v << 8) | static_cast<uint8_t>(c);
  return v;
}

}  // namespace

int64_t TPDFXRefReader::FindXRefPos() {
  const int64_t size = FSource.Size();
  const bool eofAtEnd = FSource.Read(size - 10, 10).find("%%EOF") != TBytesView::npos;
  const int64_t eof = FSource.FindBackward(eofAtEnd ? "%%E" : "%%EOF", 0, size);
  if (eof < 0) return 0;
  const int64_t keyword = FSource.FindBackward("startxref", 0, eof);
  if (keyword < 0) return 0;
  const int64_t from = std::max(keyword + 9, eof - kStartXRefTail);
  const TBytesView between = FSource.Read(from, eof - from);
  // The value of the last line that holds anything besides a comment.
  int64_t result = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i <= between.size(); ++i) {
    if (i < between.size() && between[i] != '\r' && between[i] != '\n' && between[i] != '\0') continue;
    TBytesView line = Trim(between.substr(lineStart, i - lineStart));
    lineStart = i + 1;
    line = Trim(line.substr(0, line.find('%')));
    if (!line.empty()) result = ParseInt64(line).value_or(0);
  }
  return result;
}

bool TPDFXRefReader::ReadXRef(int64_t start) {
  // The chain is walked with an explicit list, not recursion, so a long
  // Prev chain costs no stack. A hybrid file's stream (and anything it
  // links to) is read before the table's Prev section; only the main
  // chain decides the result.
  struct TPending {
    int64_t Pos;
    bool Main;
  };
  std::vector<TPending> pending{{start, true}};
  // The Prev of each section read (0 where its chain ends). A section met
  // again joins a chain already walked (an incremental update whose stream
  // and table both name the same older section): it is not read twice, and
  // the main chain ends where that chain ends.
  std::unordered_map<int64_t, int64_t> prevOf;
  bool result = false;
  while (!pending.empty() && FSectionsRead < limits::kMaxXrefSections) {
    const TPending section = pending.back();
    pending.pop_back();
    if (prevOf.contains(section.Pos)) {
      if (section.Main && !result) {
        std::unordered_set<int64_t> walked;
        bool loop = true;
        for (int64_t pos = section.Pos; walked.insert(pos).second;) {
          const auto it = prevOf.find(pos);
          if (it == prevOf.end()) {
            pending.push_back({pos, true});  // queued but not read yet: read it as the main chain
            loop = false;
            break;
          }
          if (it->second <= 0) {
            result = true;
            loop = false;
            break;
          }
          pos = it->second;
        }
        // A Prev chain that leads back into itself never ends: damage.
        if (loop) diag::Warn(FDiagnostics, diag::TWarningKind::wkXRefSectionUnreadable, -1, section.Pos);
      }
      continue;
    }
    TSectionLinks links;
    if (!ReadSection(section.Pos, links)) continue;
    prevOf[section.Pos] = links.Prev;
    if (links.Prev > 0) {
      ++FPrevCount;
      pending.push_back({links.Prev, section.Main});
    } else if (section.Main) {
      result = true;
    }
    if (links.XRefStm > 0) pending.push_back({links.XRefStm, false});
  }
  if (!pending.empty()) diag::LimitHit(FDiagnostics, limits::kMaxXrefSections, -1, pending.back().Pos);
  return result;
}

bool TPDFXRefReader::ReadSection(int64_t start, TSectionLinks& links) {
  ++FSectionsRead;
  if (FOnXRefRead) FOnXRefRead(start);
  const int64_t pos = Physical(start);

  int64_t windowStart = std::max<int64_t>(pos - kSectionWindowBefore, 0);
  TBytesView window = FSource.Read(windowStart, kSectionWindow);
  FBytesParsed += static_cast<int64_t>(window.size());
  size_t t = window.find("txref");
  size_t x = window.find("xref");
  size_t o = window.find(" obj");
  if (t == TBytesView::npos && x == TBytesView::npos && o == TBytesView::npos) {
    // The position may point into blank lines before the keyword.
    const TBytesView run = FSource.Read(pos, kMaxBlankRunBeforeSection);
    const size_t blank = std::find_if_not(run.begin(), run.end(), chars::IsWhite) - run.begin();
    windowStart = std::max<int64_t>(pos + static_cast<int64_t>(blank) - 9, 0);
    window = FSource.Read(windowStart, kSectionWindow);
    FBytesParsed += static_cast<int64_t>(blank + window.size());
    t = window.find("txref");
    x = window.find("xref");
    o = window.find(" obj");
  }
  if (x != TBytesView::npos && t != TBytesView::npos && x == t + 1) x = TBytesView::npos;  // "startxref"

  bool ok = false;
  if (x == TBytesView::npos && o != TBytesView::npos) {
    const int64_t objPos = windowStart + static_cast<int64_t>(o);
    ok = ReadStream(objPos, objPos + 4, links);
  } else if (x != TBytesView::npos && (o == TBytesView::npos || x < o)) {
    ok = ReadTable(windowStart + static_cast<int64_t>(x) + 4, links);
  }
  if (!ok) {
    diag::Warn(FDiagnostics, diag::TWarningKind::wkXRefSectionUnreadable, -1, start);
    if (FOnXRefRead) FOnXRefRead(-start);
  }
  return ok;
}

TPDFDictionary* TPDFXRefReader::ParseDictionaryAt(int64_t pos, TPDFStructure& factory, size_t& length) {
  // One read of the whole allowance, from memory and from a stream alike: a
  // shorter window can cut the dictionary where parsing stops short of the
  // cut (inside a string, at white space), which would pass for a complete
  // dictionary without its later entries.
  const TBytesView text = FSource.Read(pos, limits::kMaxTrailerBytes);
  if (text.empty()) return nullptr;
  factory.SetDiagnostics(FDiagnostics);
  const diag::TDiagnostics::TScope scope(FDiagnostics, -1, pos);
  auto* dict = PDFCast<TPDFDictionary>(factory.DecodeWithLength(text, length, 0));
  FBytesParsed += static_cast<int64_t>(length);
  // A dictionary still open where the allowance ends was cut by it.
  if (dict != nullptr && length >= text.size() && static_cast<int64_t>(text.size()) == limits::kMaxTrailerBytes) {
    diag::LimitHit(FDiagnostics, limits::kMaxTrailerBytes, -1, pos);
  }
  return dict;
}

void TPDFXRefReader::ReportItem(int64_t objNum, int64_t n, int64_t gen, char type) const {
  if (!FOnXRefItem) return;
  FOnXRefItem(static_cast<int32_t>(objNum), n, static_cast<int32_t>(std::clamp<int64_t>(gen, INT32_MIN, INT32_MAX)),
              type);
}

bool TPDFXRefReader::ReadTable(int64_t pos, TSectionLinks& links) {
  if (!FStartList.insert(pos).second) return false;
  while (ReadTableSubsection(pos)) {
  }
  const int64_t trailerPos = FSource.FindForward("trailer", pos, FSource.Size());
  if (trailerPos < 0) return false;
  // More than a window of anything between the entries and "trailer" is
  // no clean table end either.
  constexpr int64_t kTableEndWindow = 4096;
  const TBytesView between = FSource.Read(pos, std::min(trailerPos - pos, kTableEndWindow));
  if (trailerPos - pos > kTableEndWindow ||
      std::find_if_not(between.begin(), between.end(), chars::IsWhite) != between.end()) {
    FTableBroken = true;
  }
  TPDFStructure factory;
  size_t length = 0;
  TPDFDictionary* trailer = ParseDictionaryAt(trailerPos + 7, factory, length);
  if (trailer == nullptr) return false;
  if (FOnXRefTrailer) FOnXRefTrailer(trailer->Output());
  if (const auto* stm = PDFCast<TPDFNumeric>(trailer->FindValueByKeyName("XRefStm"))) {
    FHybrid = true;
    links.XRefStm = NonNegative(stm);
  }
  links.Prev = NonNegative(trailer->FindValueByKeyName("Prev"));
  return true;
}

bool TPDFXRefReader::ReadTableSubsection(int64_t& pos) {
  // The header starts after white space; "trailer" there ends the table.
  TBytesView header = FSource.Read(pos, kSubsectionHeaderWindow);
  const size_t lead = std::find_if_not(header.begin(), header.end(), chars::IsWhite) - header.begin();
  header.remove_prefix(lead);
  if (header.empty() || header.front() == '%' || header.starts_with("trailer")) return false;

  // "first count", then the first digit of the first entry.
  size_t i = 0;
  auto number = [&](int64_t& value) {
    while (i < header.size() && !chars::IsDigit(header[i])) ++i;
    const size_t begin = i;
    while (i < header.size() && chars::IsDigit(header[i])) ++i;
    value = i > begin && i - begin <= 12 ? ParseInt64(header.substr(begin, i - begin)).value_or(-1) : -1;
  };
  int64_t first = -1;
  int64_t count = -1;
  number(first);
  number(count);
  while (i < header.size() && !chars::IsDigit(header[i])) ++i;
  if (first > limits::kMaxObjectNumber || (first >= 0 && count > limits::kMaxObjectNumber + 1 - first)) {
    diag::LimitHit(FDiagnostics, limits::kMaxObjectNumber, -1, pos);
  }
  if (first < 0 || count <= 0 || first > limits::kMaxObjectNumber || i >= header.size()) return false;
  count = std::min<int64_t>(count, limits::kMaxObjectNumber + 1 - first);
  ++FSubsectionCount;

  const int64_t entriesPos = pos + static_cast<int64_t>(lead + i);
  const TBytesView data = FSource.Read(entriesPos, count * kEntrySize);
  // A table "1 N" whose first entry is the head of the free list really
  // starts at object 0.
  if (first == 1 && EntryField(data.substr(0, 10)) == 0 && data.size() > 16 && EntryField(data.substr(11, 5)) == 65535) {
    first = 0;
  }
  size_t cursor = 0;
  for (int64_t k = 0; k < count; ++k) {
    if (cursor >= data.size() || data.substr(cursor).starts_with("trailer")) break;
    const int64_t offset = EntryField(data.substr(cursor, 10));
    const int64_t gen = cursor + 11 < data.size() ? EntryField(data.substr(cursor + 11, 5)) : -1;
    if (offset >= 0 && gen >= 0 && cursor + kEntryTypeAt < data.size()) {
      ReportItem(first + k, offset, gen, data[cursor + kEntryTypeAt]);
    } else {
      FTableBroken = true;
    }
    // Entries of 18, 19 or 20 bytes: the line end may be short.
    cursor += kEntryTypeAt + 1;
    while (cursor < data.size() && (data[cursor] == ' ' || data[cursor] == '\r' || data[cursor] == '\n')) ++cursor;
  }
  pos = entriesPos + static_cast<int64_t>(std::min(cursor, data.size()));
  FBytesParsed += static_cast<int64_t>(lead + i + std::min(cursor, data.size()));
  return true;
}

bool TPDFXRefReader::ReadStream(int64_t objPos, int64_t afterObj, TSectionLinks& links) {
  if (!FStartList.insert(objPos).second) return false;
  FHasXRefStream = true;
  TPDFStructure factory;
  size_t dictLength = 0;
  TPDFDictionary* dict = ParseDictionaryAt(afterObj, factory, dictLength);
  if (dict == nullptr || dict->DictType() != "XRef") return false;
  const auto* size = PDFCast<TPDFNumeric>(dict->FindValueByKeyName("Size"));
  if (size == nullptr) return false;

  // The stream's own "num gen" before " obj".
  const int64_t headerFrom = std::max<int64_t>(objPos - 24, 0);
  TBytesView before = FSource.Read(headerFrom, objPos - headerFrom);
  while (!before.empty() && chars::IsWhite(before.back())) before.remove_suffix(1);
  while (!before.empty() && chars::IsDigit(before.back())) before.remove_suffix(1);
  while (!before.empty() && chars::IsWhite(before.back())) before.remove_suffix(1);
  const size_t numEnd = before.size();
  while (!before.empty() && chars::IsDigit(before.back())) before.remove_suffix(1);
  const int64_t ownNumber = ParseInt64(TBytesView(before.data() + before.size(), numEnd - before.size())).value_or(-1);
  const int64_t ownHeaderPos = headerFrom + static_cast<int64_t>(before.size());
  const int32_t ownObjNum = ownNumber >= 0 && ownNumber <= limits::kMaxObjectNumber ? static_cast<int32_t>(ownNumber) : -1;

  // Subsections (first, count).
  std::vector<std::pair<int64_t, int64_t>> subsections;
  if (const auto* index = PDFCast<TPDFArray>(dict->FindValueByKeyName("Index"))) {
    for (int i = 0; i + 1 < index->GetCount(); i += 2) {
      subsections.emplace_back(NonNegative(index->GetItem(i)), NonNegative(index->GetItem(i + 1)));
    }
  } else {
    subsections.emplace_back(0, NonNegative(size));
  }

  // Field widths: three of 0..8 bytes that do not all vanish.
  int64_t widths[3] = {0, 0, 0};
  bool widthsOk = false;
  if (const auto* w = PDFCast<TPDFArray>(dict->FindValueByKeyName("W")); w != nullptr && w->GetCount() >= 3) {
    widthsOk = true;
    for (int i = 0; i < 3; ++i) {
      const auto* number = PDFCast<TPDFNumeric>(w->GetItem(i));
      const double v = number != nullptr ? number->AsDouble() : 0;
      widthsOk = widthsOk && v >= 0 && v <= 8 && v == static_cast<int64_t>(v);
      widths[i] = widthsOk ? static_cast<int64_t>(v) : 0;
    }
    widthsOk = widthsOk && widths[0] + widths[1] + widths[2] > 0;
  }

  if (widthsOk) {
    // The data follows "stream" and its line end.
    const int64_t dictEnd = afterObj + static_cast<int64_t>(dictLength);
    const int64_t keyword = FSource.FindForward("stream", dictEnd, dictEnd + 1024);
    if (keyword >= 0) {
      int64_t dataPos = keyword + 6;
      const TBytesView after = FSource.Read(dataPos, 64);
      size_t k = 0;
      while (k < after.size() && (after[k] == '\0' || after[k] == '\t' || after[k] == '\f' || after[k] == ' ')) ++k;
      if (k < after.size() && after[k] == '\r') ++k;
      if (k < after.size() && after[k] == '\n') ++k;
      dataPos += static_cast<int64_t>(k);
      int64_t length = NonNegative(dict->FindValueByKeyName("Length"));
      if (PDFCast<TPDFNumeric>(dict->FindValueByKeyName("Length")) == nullptr) {
        const int64_t end = FSource.FindForward("endstream", dataPos, FSource.Size());
        length = end < 0 ? 0 : end - dataPos;
      }
      TPDFStream* stream = factory.NewStreamWithDict(TBytes(FSource.Read(dataPos, length)), dict);
      const TBytes data = stream->GetDecodedStream();

      const auto entrySize = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
      size_t cursor = 0;
      for (const auto& [firstRaw, countRaw] : subsections) {
        if (firstRaw > limits::kMaxObjectNumber || countRaw > limits::kMaxObjectNumber + 1 - firstRaw) {
          diag::LimitHit(FDiagnostics, limits::kMaxObjectNumber, ownObjNum, objPos);
        }
        if (firstRaw > limits::kMaxObjectNumber) continue;
        const int64_t count = std::min<int64_t>(countRaw, limits::kMaxObjectNumber + 1 - firstRaw);
        for (int64_t k2 = 0; k2 < count && cursor + entrySize <= data.size(); ++k2) {
          const TBytesView entry(data.data() + cursor, entrySize);
          cursor += entrySize;
          const uint64_t type = widths[0] == 0 ? 1 : BigEndian(entry.substr(0, widths[0]));
          const auto field2 = static_cast<int64_t>(BigEndian(entry.substr(widths[0], widths[1])));
          const auto field3 = static_cast<int64_t>(BigEndian(entry.substr(widths[0] + widths[1], widths[2])));
          const int64_t objNum = firstRaw + k2;
          switch (type) {
            case 0:
              ReportItem(objNum, field2, field3, 'f');
              break;
            case 1: {
              int64_t offset = field2;
              // A writer that put the object's own number in its entry:
              // point at the stream's header instead.
              if (objNum == ownNumber && offset == ownNumber) {
                const TBytes digits = std::to_string(ownNumber);
                if (!FSource.Read(Physical(offset), static_cast<int64_t>(digits.size())).starts_with(digits)) {
                  offset = ownHeaderPos - FOffset;
                  diag::Warn(FDiagnostics, diag::TWarningKind::wkObjectMoved, static_cast<int32_t>(objNum), offset);
                }
              }
              ReportItem(objNum, offset, field3, 'n');
              break;
            }
            case 2:
              ReportItem(objNum, field2, field3, 'c');
              break;
            default:
              ReportItem(objNum, 0, 0, ' ');
          }
        }
      }
    }
  }
  if (FOnXRefTrailer) FOnXRefTrailer(dict->Output());
  links.Prev = NonNegative(dict->FindValueByKeyName("Prev"));
  return true;
}

}  // namespace quarvel::pdf
