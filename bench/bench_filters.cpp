// Decoding speed of the stream filters on data shaped like real streams.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "pdf/syntax/filters.h"

namespace {

using namespace quarvel::filters;

// Page-content-like text: operators and numbers with plenty of repetition.
std::string ContentText(size_t size) {
  // The fixed seed yields the same text on every run, so timings of two runs compare like with
  // like.
  std::mt19937 rng(42);
  std::string s;
  while (s.size() < size) {
    s += "BT /F" + std::to_string(rng() % 4) + " 10 Tf " + std::to_string(rng() % 600) + " " +
         std::to_string(rng() % 800) + " Td (Sample text run " + std::to_string(rng() % 1000) +
         ") Tj ET\n";
  }
  // The loop ends at or past size, so the text is cut to exactly size bytes, which the byte rates
  // rely on. The last line may end mid-word.
  s.resize(size);
  return s;
}

// A smooth RGB image, PNG-filtered with Paeth rows (as image writers do).
std::string PngRows(int width, int height) {
  std::string out;
  const size_t rowBytes = size_t(width) * 3;
  std::string prev(rowBytes, '\0'), row(rowBytes, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[x * 3] = char(x + y);
      row[x * 3 + 1] = char(x * 2);
      row[x * 3 + 2] = char(y * 3 + (x >> 4));
    }
    // Each row starts with its filter tag, 4 for Paeth, so a row takes 3 * width + 1 bytes.
    out.push_back(4);
    for (size_t i = 0; i < rowBytes; ++i) {
      int a = i >= 3 ? (unsigned char)row[i - 3] : 0, b = (unsigned char)prev[i],
          c = i >= 3 ? (unsigned char)prev[i - 3] : 0;
      // The neighbour nearest to a + b - c predicts the byte, with ties going to a, then b. For
      // a=10, b=20, c=15, p is 15, the distances are 5, 5 and 0, and c is taken.
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      out.push_back(char(row[i] - pred));
    }
    // The finished row becomes the one above. The stale bytes now in row do no harm, since the x
    // loop overwrites all of them.
    prev.swap(row);
  }
  return out;
}

std::string Compress(const std::string& data) {
  // compressBound gives the worst-case size. compress2 then replaces len with the real size, to
  // which the buffer is cut.
  uLongf len = compressBound(data.size());
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_DEFAULT_COMPRESSION);
  out.resize(len);
  return out;
}

void BM_InflateContent(benchmark::State& state) {
  const std::string z = Compress(ContentText(size_t(state.range(0))));
  for (auto _ : state)
    benchmark::DoNotOptimize(InflateData(z));
  // The rate counts decoded bytes, not the compressed input.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InflateContent)->Arg(16 << 10)->Arg(1 << 20)->Arg(16 << 20);

void BM_InflatePngImage(benchmark::State& state) {
  const int side = int(state.range(0));
  const std::string z = Compress(PngRows(side, side));
  TPDFFlateParms parms;
  // In PDF a predictor of 10 or more means PNG rows that name their own filter. Colors and Columns
  // must match the rows PngRows builds.
  parms.Predictor = 15;
  parms.Colors = 3;
  parms.Columns = side;
  for (auto _ : state)
    benchmark::DoNotOptimize(UndoPredictor(z, parms));
  state.SetBytesProcessed(state.iterations() * side * side * 3);
}
BENCHMARK(BM_InflatePngImage)->Arg(256)->Arg(2048);

void BM_DeflateContent(benchmark::State& state) {
  const std::string text = ContentText(size_t(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(DeflateData(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeflateContent)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
