/*
 * Writes a PDF front to back into a sink and remembers where each object began. New comes first,
 * then AddObject for each object, then AddTrailer once, because the table is built from FObjects,
 * which AddObject fills with the sink's position before each object header. Object data goes
 * straight to the sink; only the number, generation and position stay in memory.
 */
#include "pdf/direct/direct_writer.h"

#include <algorithm>
#include <cstdio>

#include "pdf/syntax/dictionary.h"
#include "base/limits.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

// Cross-reference lines are written in blocks of this many bytes.
constexpr size_t kTableBlock = 64 * 1024;

int32_t WrittenGeneration(int32_t gen) { return std::clamp<int32_t>(gen, 0, limits::kMaxGeneration); }

// Ten digits, five digits, the type letter and a space before the newline make 20 bytes, the fixed
// entry size of a cross-reference table, as in "0000000017 00000 n \n".
void AppendEntry(TBytes& out, int64_t n, int gen, char type) {
  char line[32];
  std::snprintf(line, sizeof line, "%010lld %05d %c \n", static_cast<long long>(n), gen, type);
  out += line;
}

}  // namespace

void TSmartPDFWriter::New(TBytesView version) {
  TBytes head = "%PDF-";
  head += version;
  head += "\n%\xE2\xE3\xCF\xD3\n";
  FStream.Write(head);
}

void TSmartPDFWriter::AddObject(int32_t objNum, int32_t genNum, TBytesView objectData) {
  const int32_t gen = WrittenGeneration(genNum);
  FObjects.push_back({objNum, gen, FStream.Position()});
  FStream.Write(std::to_string(objNum) + " " + std::to_string(gen) + " obj\n");
  FStream.Write(objectData);
  FStream.Write(!objectData.empty() && objectData.back() == '\n' ? "endobj\n" : "\nendobj\n");
}

void TSmartPDFWriter::AddTrailer(TPDFDictionary& trailer) {
  const int64_t tablePos = FStream.Position();
  // The last object written under a number counts.
  std::stable_sort(FObjects.begin(), FObjects.end(),
                   [](const TWritten& a, const TWritten& b) { return a.ObjNum < b.ObjNum; });
  const int32_t highest = FObjects.empty() ? 0 : std::max(FObjects.back().ObjNum, 0);
  TBytes block = "xref\n0 " + std::to_string(int64_t(highest) + 1) + "\n";

  // Both cursors only move forward, which works because each is asked for ascending numbers; the
  // search for free numbers runs ahead of n and so needs its own.
  size_t written = 0;        // first record with a number >= n
  size_t nextFreeFrom = 0;   // the same, for the search of the next free number
  int64_t nextFree = 0;      // a number > n that was not written, or highest + 1
  auto isWritten = [&](int64_t n, size_t& from) {
    while (from < FObjects.size() && FObjects[from].ObjNum < n) ++from;
    return from < FObjects.size() && FObjects[from].ObjNum == n;
  };
  for (int64_t n = 0; n <= highest; ++n) {
    const bool inUse = n > 0 && isWritten(n, written);
    if (inUse) {
      while (written + 1 < FObjects.size() && FObjects[written + 1].ObjNum == n) ++written;
      AppendEntry(block, FObjects[written].Pos, FObjects[written].GenNum, 'n');
    } else {
      // With 1, 2 and 5 written, entry 0 finds 3, entry 3 finds 4, and entry 4 skips 5 to reach 6,
      // which is above highest and ends the chain with 0.
      if (nextFree <= n) {
        nextFree = n + 1;
        while (nextFree <= highest && isWritten(nextFree, nextFreeFrom)) ++nextFree;
      }
      AppendEntry(block, nextFree > highest ? 0 : nextFree, n == 0 ? 65535 : 1, 'f');
    }
    if (block.size() >= kTableBlock) {
      FStream.Write(block);
      block.clear();
    }
  }

  trailer.Add("Size", trailer.GetOwner()->NewNumeric(static_cast<double>(highest) + 1));
  block += "trailer\n";
  block += trailer.Output();
  if (block.back() != '\n') block += '\n';
  block += "startxref\n" + std::to_string(tablePos) + "\n%%EOF\n";
  FStream.Write(block);
}

}  // namespace quarvel::pdf
