// The fax decoder. Each row is decoded into its changing elements (the
// positions where the colour changes, white to black first), which the next
// row's two-dimensional codes refer to; the black runs between them are
// then written with byte fills.
#include "codecs/ccitt_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "codecs/ccitt_bits.h"
#include "codecs/ccitt_tables.h"

namespace quarvel::codecs {

namespace {

using namespace ccitt;

// EOL is eleven zero bits and a one; no code a row starts with has more
// than seven leading zeros, so eleven of them always begin an EOL.
constexpr int kEolZeros = 11;

// How a row starts: its coding, or the end of the data.
enum class TStart { kOneD, kTwoD, kEndOfBlock, kEndOfData };

// How a row ended. kEarlyEol: an EOL cut the row short; the rest of it is
// white and decoding goes on with the next row.
enum class TRow { kDone, kEarlyEol, kBadCode, kDataEnds };

// Sets bits x0 to x1 - 1 of a row (0 <= x0 < x1). Short runs, the most
// common, are written byte by byte.
void FillBlack(uint8_t* row, int x0, int x1) {
  const int first = x0 >> 3;
  const int last = (x1 - 1) >> 3;
  const uint8_t head = uint8_t(0xFF >> (x0 & 7));
  const uint8_t tail = uint8_t(0xFF << (7 - ((x1 - 1) & 7)));
  if (first == last) {
    row[first] |= head & tail;
    return;
  }
  row[first] |= head;
  const int middle = last - first - 1;
  if (middle > 8) {
    std::memset(row + first + 1, 0xFF, size_t(middle));
  } else {
    for (int i = first + 1; i < last; ++i)
      row[i] = 0xFF;
  }
  row[last] |= tail;
}

// The changes of the row being decoded. The decoding loops keep one in a
// local variable, so that its count stays in a register while changes are
// stored.
struct TChanges {
  int* At;
  int Count;

  // Adds a change at x, 0 <= x < Columns, not left of the last one. A
  // second change at the same place cancels the first, so the list stays
  // strictly increasing and never holds more than Columns entries.
  void Push(int x) {
    if (Count > 0 && At[Count - 1] == x)
      --Count;
    else
      At[Count++] = x;
  }
};

// Where a two-dimensional row stands: a0, the start of the run being coded
// (-1 before the first pixel), and its colour, which always equals the
// parity of the change count.
struct TPen {
  int A0;
  int Colour;
  TChanges Changes;
};

}  // namespace

namespace detail {

class TFaxDecoder {
 public:
  TFaxDecoder(std::span<const uint8_t> data, const CCITTParams& params)
      : FBits(data),
        FColumns(params.Columns),
        FK(params.K),
        FAlign(params.EncodedByteAlign),
        FEndOfLine(params.EndOfLine),
        // Up to Columns changes, then the sentinels that end every search.
        FRef(size_t(params.Columns) + 3),
        FCur(size_t(params.Columns) + 3) {
    SetSentinels(FRef, 0);  // the line above the first row is white
  }

  TStart StartRow();

  TRow DecodeRow(bool twoD) { return twoD ? Decode2D() : Decode1D(); }

  bool Overrun() const { return FBits.Overrun(); }

  // Writes the row just decoded and makes it the reference line.
  void FinishRow(uint8_t* out) {
    const int* c = FCur.data();
    for (int i = 0; i < FCount; i += 2)
      FillBlack(out, c[i], i + 1 < FCount ? c[i + 1] : FColumns);
    SetSentinels(FCur, FCount);
    std::swap(FRef, FCur);
  }

 private:
  void SetSentinels(std::vector<int>& line, int count) {
    line[count] = line[count + 1] = line[count + 2] = FColumns;
  }

  bool EolFitsAlignment(uint64_t one) const;
  TRow Decode1D();
  TRow Decode2D();
  TRow Uncompressed(TPen& pen);
  TRow Trouble() const;
  TRow EndRow(TRow status, TChanges changes, int x);
  int ReadRun(int colour, int columns);

  TFaxBits FBits;
  const int FColumns;
  const int FK;
  const bool FAlign;
  const bool FEndOfLine;
  std::vector<int> FRef;  // changes of the line above
  std::vector<int> FCur;  // changes of the row being decoded
  int FCount = 0;
};

// With EncodedByteAlign, rows start on a byte boundary, so fill bits and
// the leading zeros of a row's first code can add up to eleven. An EOL is
// taken when it starts at or after the boundary, or when it ends on a byte
// boundary (fill bits before it, as fax encoders align it). A T.4
// one-dimensional row whose first white run is 1792 or longer looks like
// the latter; there EndOfLine decides.
bool TFaxDecoder::EolFitsAlignment(uint64_t one) const {
  if (!FAlign)
    return true;
  const uint64_t boundary = (FBits.Pos() + 7) & ~uint64_t(7);
  if (one >= boundary + kEolZeros)
    return true;
  return (one & 7) == 7 && (FK != 0 || FEndOfLine);
}

// Fill bits and an EOL before a row are skipped. Two EOLs in a row are an
// end-of-block code (RTC or EOFB): no row starts with an EOL, so they end
// the data whatever EndOfBlock says. For K > 0 a tag bit follows every EOL
// (and starts every row): 1 for a one-dimensional row, 0 for a
// two-dimensional one.
TStart TFaxDecoder::StartRow() {
  bool eol = false;
  const int64_t zeros = FBits.ZerosFrom(FBits.Pos());
  if (zeros < 0)
    return TStart::kEndOfData;
  if (zeros >= kEolZeros) {
    const uint64_t one = FBits.Pos() + uint64_t(zeros);
    const uint64_t next = one + 1 + (FK > 0 ? 1 : 0);
    const int64_t nextZeros = FBits.ZerosFrom(next);
    if (nextZeros >= kEolZeros)
      return TStart::kEndOfBlock;
    if (nextZeros < 0)
      return TStart::kEndOfData;
    if (EolFitsAlignment(one)) {
      FBits.SkipTo(one + 1);
      eol = true;
    }
  }
  if (!eol && FAlign)
    FBits.Align();
  if (FK > 0) {
    const bool oneD = (FBits.Peek() >> 31) != 0;
    FBits.Skip(1);
    return oneD ? TStart::kOneD : TStart::kTwoD;
  }
  return FK == 0 ? TStart::kOneD : TStart::kTwoD;
}

// A run: make-up codes, then the terminating code (below 64), clipped to
// columns. -1 when the next bits are no run code of this colour.
inline int TFaxDecoder::ReadRun(int colour, int columns) {
  int total = 0;
  for (;;) {
    const uint32_t w = FBits.Peek();
    const uint16_t e = colour ? kBlackRuns[w >> (32 - kBlackLookupBits)]
                              : kWhiteRuns[w >> (32 - kWhiteLookupBits)];
    const int length = CodeLengthOf(e);
    if (length == 0)
      return -1;
    FBits.Skip(uint64_t(length));
    const int run = RunOf(e);
    total = std::min(total + run, columns);
    if (run < 64)
      return total;
  }
}

// The next bits start no code the row can use. An EOL ends the row early;
// all-zero bits to the end, or a code that took bits past it, mean the
// data was cut; anything else is damage.
TRow TFaxDecoder::Trouble() const {
  const int64_t zeros = FBits.ZerosFrom(FBits.Pos());
  if (FBits.Overrun() || zeros < 0)
    return TRow::kDataEnds;
  return zeros < kEolZeros ? TRow::kBadCode : TRow::kEarlyEol;
}

// Keeps the changes of a finished row; a row cut short by an EOL is white
// from x on.
TRow TFaxDecoder::EndRow(TRow status, TChanges changes, int x) {
  if (status == TRow::kEarlyEol && (changes.Count & 1) != 0 && x < FColumns)
    changes.Push(x);
  FCount = changes.Count;
  return status;
}

TRow TFaxDecoder::Decode1D() {
  const int columns = FColumns;
  TChanges changes{FCur.data(), 0};
  int x = 0;
  int colour = 0;
  while (x < columns) {
    const int run = ReadRun(colour, columns);
    if (run < 0)
      return EndRow(Trouble(), changes, x);
    x = std::min(x + run, columns);
    if (x < columns)
      changes.Push(x);
    colour ^= 1;
  }
  return EndRow(TRow::kDone, changes, x);
}

// b1 is the first change on the line above right of a0 towards the other
// colour (even entries of FRef change to black), b2 the change after it.
TRow TFaxDecoder::Decode2D() {
  const int columns = FColumns;
  const int* ref = FRef.data();
  TChanges changes{FCur.data(), 0};
  int a0 = -1;
  int colour = 0;
  int k = 0;  // first entry of ref right of a0; a0 only grows
  while (a0 < columns) {
    const uint8_t e = kModes[FBits.Peek() >> (32 - kModeLookupBits)];
    const TMode mode = ModeOf(e);
    if (mode <= kPass) {
      // Only these modes need b1, so horizontal runs skip the search.
      FBits.Skip(uint64_t(ModeLengthOf(e)));
      while (ref[k] <= a0)
        ++k;
      const int j = k + ((k & 1) ^ colour);
      if (mode == kPass) {
        a0 = ref[j + 1];
        continue;
      }
      const int a1 = ref[j] + int(mode) - int(kV0);
      if (a1 < std::max(a0, 0))
        return EndRow(TRow::kBadCode, changes, a0);
      if (a1 >= columns)
        break;
      changes.Push(a1);
      colour ^= 1;
      a0 = a1;
    } else if (mode == kHorizontal) {
      FBits.Skip(uint64_t(ModeLengthOf(e)));
      const int start = std::max(a0, 0);
      const int first = ReadRun(colour, columns);
      const int second = first < 0 ? -1 : ReadRun(colour ^ 1, columns);
      if (second < 0)
        return EndRow(Trouble(), changes, start);
      const int a1 = std::min(start + first, columns);
      const int a2 = std::min(a1 + second, columns);
      if (a1 < columns)
        changes.Push(a1);
      if (a2 < columns)
        changes.Push(a2);
      a0 = a2;
    } else if ((FBits.Peek() >> (32 - kUncompressedCodeLength)) == kUncompressedCode) {
      FBits.Skip(kUncompressedCodeLength);
      TPen pen{a0, colour, changes};
      const TRow status = Uncompressed(pen);
      a0 = pen.A0;
      colour = pen.Colour;
      changes = pen.Changes;
      if (status != TRow::kDone)
        return EndRow(status, changes, a0);
    } else {
      return EndRow(Trouble(), changes, std::max(a0, 0));
    }
  }
  return EndRow(TRow::kDone, changes, a0);
}

// Uncompressed mode: n zeros and a one are n white pixels and a black one
// (n < 5), five zeros and a one five white pixels; 6 + n zeros and a one
// (n < 5) are n white pixels and the way back, followed by a bit that
// gives the colour of the next run. On return pen.A0 is where the pixels
// end (also when they end in damage).
TRow TFaxDecoder::Uncompressed(TPen& pen) {
  int x = std::max(pen.A0, 0);
  // Pixels of colour c from x on, clipped to the row.
  auto emit = [&](int count, int c) {
    if (count == 0)
      return;
    if (c != pen.Colour) {
      if (x < FColumns)
        pen.Changes.Push(x);
      pen.Colour = c;
    }
    x = std::min(x + count, FColumns);
  };
  for (;;) {
    const int zeros = std::countl_zero(FBits.Peek());
    if (zeros < 5) {
      FBits.Skip(uint64_t(zeros + 1));
      emit(zeros, 0);
      emit(1, 1);
    } else if (zeros == 5) {
      FBits.Skip(6);
      emit(5, 0);
    } else if (zeros <= 10) {
      FBits.Skip(uint64_t(zeros + 1));
      emit(zeros - 6, 0);
      const int next = int(FBits.Peek() >> 31);
      FBits.Skip(1);
      if (next != pen.Colour) {
        if (x < FColumns)
          pen.Changes.Push(x);
        pen.Colour = next;
      }
      pen.A0 = x;
      return TRow::kDone;
    } else {
      pen.A0 = x;
      return Trouble();
    }
  }
}

}  // namespace detail

using detail::TFaxDecoder;

CCITTRowReader::CCITTRowReader(std::span<const uint8_t> data, const CCITTParams& params, int rows)
    : FRows(rows) {
  const int columns = params.Columns;
  if (columns < 1 || rows < 1) {
    FError = "CCITT image of " + std::to_string(columns) + " x " + std::to_string(rows) + " pixels has no pixels";
    return;
  }
  if (int64_t(columns) * rows > limits::kMaxImagePixels) {
    FError = "CCITT image of " + std::to_string(columns) + " x " + std::to_string(rows) +
             " pixels is over the " + limits::kMaxImagePixels.Name + " limit";
    return;
  }
  FStride = (size_t(columns) + 7) / 8;
  FDecoder = std::make_unique<TFaxDecoder>(data, params);
}

CCITTRowReader::~CCITTRowReader() = default;

bool CCITTRowReader::Next(uint8_t* out) {
  if (FDecoder == nullptr || FRow >= FRows) return false;
  const auto stop = [&](std::string why) {
    FError = std::move(why);
    FDecoder.reset();
    return false;
  };
  const TStart start = FDecoder->StartRow();
  if (start == TStart::kEndOfBlock) return stop("");
  if (start == TStart::kEndOfData)
    return stop("CCITT data ends after " + std::to_string(FRow) + " of " + std::to_string(FRows) + " rows");
  const TRow status = FDecoder->DecodeRow(start == TStart::kTwoD);
  if (status == TRow::kDataEnds || FDecoder->Overrun()) return stop("CCITT data ends in row " + std::to_string(FRow));
  if (status == TRow::kBadCode) return stop("invalid CCITT code in row " + std::to_string(FRow));
  std::memset(out, 0, FStride);
  FDecoder->FinishRow(out);
  ++FRow;
  return true;
}

CCITTResult DecodeCCITTFax(std::span<const uint8_t> data, const CCITTParams& params, int rows) {
  CCITTResult result;
  CCITTRowReader reader(data, params, rows);
  if (reader.Stride() == 0) {
    result.Error = reader.Error();
    return result;
  }
  const size_t stride = reader.Stride();
  result.Bits.assign(stride * size_t(rows), 0);
  for (int row = 0; row < rows; ++row) {
    if (!reader.Next(result.Bits.data() + size_t(row) * stride)) break;
  }
  result.RowsDecoded = reader.RowsDecoded();
  result.Error = reader.Error();
  return result;
}

}  // namespace quarvel::codecs
