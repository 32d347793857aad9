// Mesh shadings read from hand-packed bit streams: the decoded points and
// colours of each shading type, the edges that continue a previous
// triangle or patch, Coons patches as tensor patches, and damaged or
// oversized data.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "pdf/syntax/syntax.h"
#include "render/shading_mesh.h"

namespace quarvel::render {
namespace {

using namespace quarvel::pdf;

// Packs big-endian bit fields, as the shading data stores them.
class BitWriter {
 public:
  // Writes the low `bits` bits of value, highest bit first. FUsed counts the bits taken in the
  // last byte, and zero means the next bit opens a new one. On an empty writer Put(1, 2) leaves
  // the single byte 0x40: the first bit opens the byte as zero, the second sets 0x80 >> 1. Bits of
  // value above the width are dropped.
  BitWriter& Put(uint64_t value, int bits) {
    for (int k = bits - 1; k >= 0; --k) {
      if (FUsed == 0) FData.push_back('\0');
      // Fields wider than the value hold zeros above its 64 bits.
      if (k < 64 && ((value >> k) & 1)) FData.back() = static_cast<char>(FData.back() | (0x80 >> FUsed));
      FUsed = (FUsed + 1) % 8;
    }
    return *this;
  }
  // Pads to the next byte.
  BitWriter& Align() {
    // Resetting the count is enough, because Put opens each byte as zero and the unused low bits
    // already serve as padding. On a byte boundary this does nothing, so it never adds an empty
    // byte.
    FUsed = 0;
    return *this;
  }
  // A flag, a point and colour values of 8 bits each, then padding.
  BitWriter& Vertex8(int flag, int x, int y, std::initializer_list<int> colour) {
    // A negative flag writes no flag field at all, which is how the lattice tests build vertices:
    // type 5 data has no edge flags.
    if (flag >= 0) Put(static_cast<uint64_t>(flag), 8);
    Put(static_cast<uint64_t>(x), 8).Put(static_cast<uint64_t>(y), 8);
    for (int c : colour) Put(static_cast<uint64_t>(c), 8);
    return Align();
  }
  const std::string& Data() const { return FData; }

 private:
  std::string FData;
  // Bits used in the last byte of FData, 0 to 7. Zero also stands for the empty writer, so the
  // first Put needs no special case.
  int FUsed = 0;
};

// An expected vertex. C must hold as many values as the mesh has components, or ExpectTriangle
// stops before comparing them.
struct Vertex {
  double X, Y;
  std::vector<double> C;
};

// Triangle patches of 8-bit values, Decode mapping them to themselves.
constexpr const char* kFree8 =
    "<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 255] >>";
// Rows of three vertices and no BitsPerFlag, so each vertex is just x, y and one colour byte.
constexpr const char* kLattice8 =
    "<< /ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 3 /Decode [0 255 0 255 0 255] >>";

// Serves types 6 and 7 alike, as the two differ only in how many points follow the flag. Three
// Decode pairs mean x, y and a single colour value.
std::string PatchDict(int type) {
  return "<< /ShadingType " + std::to_string(type) +
         " /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 255] >>";
}

// The tolerance is relative above 1 and absolute below it. An expected 4294967295 may be off by
// about 0.004, while an expected 0 allows only 1e-12. A purely relative bound would demand exact
// zeros.
void ExpectNear(double actual, double expected) {
  EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected)));
}

class MeshTest : public ::testing::Test {
 protected:
  // Parses the dictionary from its text and passes the stream bytes separately, so a test can pair
  // any dictionary with any data. `components` is the colour space's count, which a Function in
  // the dictionary overrides. The patch cap stays at its default.
  std::optional<TPDFMesh> Read(std::string_view dict, const std::string& data, int components = 1) {
    return ReadMeshShading(PDFCast<TPDFDictionary>(S.Decode(dict)), data, components, Access);
  }
  std::optional<TPDFMesh> ReadCapped(std::string_view dict, const std::string& data, size_t cap) {
    return ReadMeshShading(PDFCast<TPDFDictionary>(S.Decode(dict)), data, 1, Access, cap);
  }
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. The
  // result can therefore still be empty, and callers assert on it before dereferencing.
  std::optional<TPDFMesh> ReadOk(std::string_view dict, const std::string& data, int components = 1) {
    std::optional<TPDFMesh> mesh = Read(dict, data, components);
    EXPECT_TRUE(mesh.has_value());
    return mesh;
  }

  // `index` is the offset of a vertex's first value in the flat Colours array, not a vertex
  // number. With two components, offset 2 gives the values at 2 and 3.
  static std::vector<double> ColourAt(const TPDFMesh& mesh, uint32_t index) {
    EXPECT_LE(index + static_cast<size_t>(mesh.Components), mesh.Colours.size());
    return {mesh.Colours.begin() + index, mesh.Colours.begin() + index + mesh.Components};
  }
  // The triangle's vertices with their colours.
  static void ExpectTriangle(const TPDFMesh& mesh, size_t n, const std::array<Vertex, 3>& expected) {
    SCOPED_TRACE("triangle " + std::to_string(n));
    // A failed ASSERT leaves only this helper. The calling test goes on to its next triangle, and
    // the trace above tells which one failed.
    ASSERT_LT(n, mesh.Patches.size());
    const TPDFMeshPatch& patch = mesh.Patches[n];
    EXPECT_TRUE(patch.Triangle);
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("vertex " + std::to_string(k));
      ExpectNear(patch.P[k].X, expected[k].X);
      ExpectNear(patch.P[k].Y, expected[k].Y);
      const std::vector<double> colour = ColourAt(mesh, patch.Colour[k]);
      // Must come before the loop, which indexes the expected values by the mesh's own colour
      // count.
      ASSERT_EQ(colour.size(), expected[k].C.size());
      for (size_t c = 0; c < colour.size(); ++c) ExpectNear(colour[c], expected[k].C[c]);
    }
  }
  // Reads only the first component, so it suits the one-component meshes that the patch tests
  // build. Corners count in data order: 0 is p00, 1 is p03, 2 is p33 and 3 is p30.
  static double Corner(const TPDFMesh& mesh, const TPDFMeshPatch& patch, int corner) {
    return ColourAt(mesh, patch.Colour[static_cast<size_t>(corner)])[0];
  }

  // GoogleTest builds a new fixture for each test, so nothing decoded through these two members
  // carries over from one test to another.
  TPDFStructure S;
  TPDFObjectAccess Access;
};

// Flag 1 keeps the last two vertices of the previous triangle, flag 2 its first and last. From (a,
// b, c), d with flag 1 gives (b, c, d), and then e with flag 2 gives (b, d, e). The order inside
// each triangle is checked too, because the next flag depends on it.
TEST_F(MeshTest, FreeFormTrianglesFollowTheirEdgeFlags) {
  BitWriter w;
  w.Vertex8(1, 99, 99, {9, 9});  // continues nothing: left out
  w.Vertex8(0, 10, 20, {1, 2});
  w.Vertex8(7, 30, 20, {3, 4});  // flags inside a new triangle are ignored
  w.Vertex8(2, 10, 40, {5, 6});
  w.Vertex8(1, 30, 40, {7, 8});     // with the last two: (b, c, new)
  w.Vertex8(2, 50, 50, {10, 11});   // with the first and last: (a, c, new)
  w.Vertex8(0, 5, 5, {0, 0}).Vertex8(0, 5, 5, {0, 0}).Vertex8(0, 5, 5, {0, 0});  // degenerate, still there
  const auto mesh = ReadOk(
      "<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 255 0 255] >>",
      w.Data(), 2);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->Components, 2);
  // The leading vertex that had nothing to continue is skipped without a message. Patch meshes
  // differ: there the same situation is reported and ends the reading.
  EXPECT_EQ(mesh->Problem, "");
  ASSERT_EQ(mesh->Patches.size(), 4u);
  const Vertex a{10, 20, {1, 2}}, b{30, 20, {3, 4}}, c{10, 40, {5, 6}}, d{30, 40, {7, 8}}, e{50, 50, {10, 11}};
  ExpectTriangle(*mesh, 0, {a, b, c});
  ExpectTriangle(*mesh, 1, {b, c, d});
  ExpectTriangle(*mesh, 2, {b, d, e});
  ExpectTriangle(*mesh, 3, {Vertex{5, 5, {0, 0}}, Vertex{5, 5, {0, 0}}, Vertex{5, 5, {0, 0}}});
  // A shared vertex shares its colour.
  EXPECT_EQ(mesh->Patches[1].Colour[0], mesh->Patches[0].Colour[1]);
  // Compares offsets into Colours rather than values, so a copy of d's colour would fail here even
  // though it looks the same.
  EXPECT_EQ(mesh->Patches[2].Colour[1], mesh->Patches[1].Colour[2]);
}

// A cell with its first corner at (r, c) gives (r,c), (r,c+1), (r+1,c) and then (r,c+1), (r+1,c),
// (r+1,c+1). Two full rows of three make two cells, and the two vertices of the third row complete
// one more: six triangles in all.
TEST_F(MeshTest, LatticeSplitsEachCellIntoTwoTriangles) {
  // Vertex (row r, column c) at (10c, 10r) with colour 10r + c; the third
  // row stops after two vertices.
  BitWriter w;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < (r < 2 ? 3 : 2); ++c) w.Vertex8(-1, 10 * c, 10 * r, {10 * r + c});
  }
  const auto mesh = ReadOk(kLattice8, w.Data());
  ASSERT_TRUE(mesh);
  // Rebuilds a vertex from its row and column by the same formula as the data, so the expected
  // triangles can be written as grid positions.
  auto v = [](int r, int c) { return Vertex{10.0 * c, 10.0 * r, {10.0 * r + c}}; };
  ASSERT_EQ(mesh->Patches.size(), 6u);
  ExpectTriangle(*mesh, 0, {v(0, 0), v(0, 1), v(1, 0)});
  ExpectTriangle(*mesh, 1, {v(0, 1), v(1, 0), v(1, 1)});
  ExpectTriangle(*mesh, 2, {v(0, 1), v(0, 2), v(1, 1)});
  ExpectTriangle(*mesh, 3, {v(0, 2), v(1, 1), v(1, 2)});
  // The cell that the partial row completes is kept.
  ExpectTriangle(*mesh, 4, {v(1, 0), v(1, 1), v(2, 0)});
  ExpectTriangle(*mesh, 5, {v(1, 1), v(2, 0), v(2, 1)});
  EXPECT_EQ(mesh->Problem, "mesh data ends inside a row of the lattice");
}

// Where the k-th point of a type 7 patch goes (the first twelve are a type
// 6 patch's boundary).
constexpr std::array<std::array<int, 2>, 16> kStreamPoint = {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                                              {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0},
                                                              {1, 1}, {1, 2}, {2, 2}, {2, 1}}};

// The sixteen points lie row by row, p_ij at 4i + j, so p12 is P[6]. This is not the order of the
// data, which kStreamPoint translates. The reference is valid only as long as the patch.
const TPDFMeshPoint& At(const TPDFMeshPatch& patch, int i, int j) { return patch.P[static_cast<size_t>(4 * i + j)]; }

TEST_F(MeshTest, TensorPatchPointsAndCornerColours) {
  BitWriter w;
  w.Put(0, 8);
  // Every point gets its own x and y, so a swapped or transposed point cannot match by accident.
  // The largest value, 115, fits in 8 bits.
  for (int k = 0; k < 16; ++k) w.Put(static_cast<uint64_t>(k + 1), 8).Put(static_cast<uint64_t>(100 + k), 8);
  for (int c : {11, 22, 33, 44}) w.Put(static_cast<uint64_t>(c), 8);
  const auto mesh = ReadOk(PatchDict(7), w.Data());
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->Patches.size(), 1u);
  const TPDFMeshPatch& patch = mesh->Patches[0];
  EXPECT_FALSE(patch.Triangle);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const TPDFMeshPoint& p = At(patch, kStreamPoint[k][0], kStreamPoint[k][1]);
    ExpectNear(p.X, k + 1);
    ExpectNear(p.Y, 100 + k);
  }
  // Colours at p00, p03, p33, p30, and kPatchCorner says where those are.
  const double expected[4] = {11, 22, 33, 44};
  const std::array<int, 2> corner[4] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
  // kPatchCorner gives each corner's index in P, in the order of the colours: 0, 3, 15 and 12. The
  // third follows from p33 as 4 * 3 + 3 = 15.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Corner(*mesh, patch, k), expected[k]);
    EXPECT_EQ(kPatchCorner[static_cast<size_t>(k)], 4 * corner[k][0] + corner[k][1]);
  }
}

TEST_F(MeshTest, PatchEdgeFlagsContinueThePreviousPatch) {
  // The first patch's k-th point is (k + 1, 50 + k), its corner colours 11,
  // 22, 33, 44. A flag f patch takes four points of the previous boundary
  // (by their place in the previous patch's data) and two corner colours.
  const struct {
    int flag;
    // For flag f these are places 3f to 3f + 3, counted modulo 12 because the boundary is closed.
    // That is why flag 3 ends at place 0.
    std::array<int, 4> reusedPoints;
    // Corner colours f and f + 1, modulo 4, so flag 3 takes the last colour and then the first.
    std::array<double, 2> reusedColours;
  } cases[] = {
      {1, {3, 4, 5, 6}, {22, 33}},   // edge p03..p33
      {2, {6, 7, 8, 9}, {33, 44}},   // edge p33..p30
      {3, {9, 10, 11, 0}, {44, 11}}, // edge p30..p00
  };
  // The reused edge lies on the twelve boundary points, which both types store first, so one table
  // of cases serves both.
  for (int type : {6, 7}) {
    const int points = type == 6 ? 12 : 16;
    for (const auto& c : cases) {
      SCOPED_TRACE("type " + std::to_string(type) + " flag " + std::to_string(c.flag));
      BitWriter w;
      w.Put(0, 8);
      for (int k = 0; k < points; ++k) w.Put(static_cast<uint64_t>(k + 1), 8).Put(static_cast<uint64_t>(50 + k), 8);
      for (int colour : {11, 22, 33, 44}) w.Put(static_cast<uint64_t>(colour), 8);
      w.Put(static_cast<uint64_t>(c.flag), 8);
      // A continuing patch leaves out its first four points and two colours. Eight points follow
      // the flag for type 6 and twelve for type 7. Their values start at 104 and 154, clear of the
      // first patch's, so a reused point cannot pass for a new one.
      for (int k = 4; k < points; ++k) w.Put(static_cast<uint64_t>(100 + k), 8).Put(static_cast<uint64_t>(150 + k), 8);
      w.Put(55, 8).Put(66, 8);
      const auto mesh = ReadOk(PatchDict(type), w.Data());
      ASSERT_TRUE(mesh);
      EXPECT_EQ(mesh->Problem, "");
      ASSERT_EQ(mesh->Patches.size(), 2u);
      const TPDFMeshPatch& first = mesh->Patches[0];
      const TPDFMeshPatch& next = mesh->Patches[1];
      for (int k = 0; k < points; ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        const TPDFMeshPoint& p = At(next, kStreamPoint[k][0], kStreamPoint[k][1]);
        // The place in the first patch's data that this point comes from. With flag 2, point 0
        // comes from place 6, so x must be 7 and y 56. From the fifth point on it is unused.
        const int from = k < 4 ? c.reusedPoints[static_cast<size_t>(k)] : -1;
        ExpectNear(p.X, k < 4 ? from + 1 : 100 + k);
        ExpectNear(p.Y, k < 4 ? 50 + from : 150 + k);
      }
      EXPECT_EQ(Corner(*mesh, next, 0), c.reusedColours[0]);
      EXPECT_EQ(Corner(*mesh, next, 1), c.reusedColours[1]);
      EXPECT_EQ(Corner(*mesh, next, 2), 55);
      EXPECT_EQ(Corner(*mesh, next, 3), 66);
      // The shared colours are the previous patch's, not copies.
      EXPECT_EQ(next.Colour[0], first.Colour[static_cast<size_t>(c.flag)]);
      // Four colours from the first patch and two from the second. Storing the shared pair again
      // would make eight.
      EXPECT_EQ(mesh->Colours.size(), 6u);
    }
  }
}

// Cubic Bezier curve at t.
TPDFMeshPoint Bezier(TPDFMeshPoint a, TPDFMeshPoint b, TPDFMeshPoint c, TPDFMeshPoint d, double t) {
  // The weights add up to (s + t) cubed, which is 1, so the curve starts exactly at a and ends
  // exactly at d. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
  const double s = 1 - t;
  const double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
  return {w[0] * a.X + w[1] * b.X + w[2] * c.X + w[3] * d.X, w[0] * a.Y + w[1] * b.Y + w[2] * c.Y + w[3] * d.Y};
}

// One type 6 patch: a zero flag, twelve boundary points in data order and four zero colours, 29
// bytes in all. Coordinates must lie in 0 to 255, since Put keeps only the low 8 bits.
std::string CoonsData(const std::array<std::array<int, 2>, 12>& boundary) {
  BitWriter w;
  w.Put(0, 8);
  for (const auto& p : boundary) w.Put(static_cast<uint64_t>(p[0]), 8).Put(static_cast<uint64_t>(p[1]), 8);
  return w.Put(0, 32).Data();
}

// The data holds only the twelve boundary points, so the reader has to compute the inner four.
// With straight, evenly divided edges they must fall on the same grid: p11 at (46, 43) and p22 at
// (82, 76).
TEST_F(MeshTest, CoonsPatchOfStraightEdgesHasItsInnerPointsAtThirds) {
  // A skewed grid: p_ij = (30i + 6j, 3i + 30j) + (10, 10).
  std::array<std::array<int, 2>, 12> boundary;
  for (size_t k = 0; k < 12; ++k) {
    const int i = kStreamPoint[k][0], j = kStreamPoint[k][1];
    boundary[k] = {10 + 30 * i + 6 * j, 10 + 3 * i + 30 * j};
  }
  const auto mesh = ReadOk(PatchDict(6), CoonsData(boundary));
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->Patches.size(), 1u);
  for (const auto& [i, j] : std::vector<std::array<int, 2>>{{1, 1}, {1, 2}, {2, 2}, {2, 1}}) {
    SCOPED_TRACE(std::to_string(10 * i + j));
    ExpectNear(At(mesh->Patches[0], i, j).X, 10 + 30 * i + 6 * j);
    ExpectNear(At(mesh->Patches[0], i, j).Y, 10 + 3 * i + 30 * j);
  }
}

// Compares the surfaces and not the inner points, so it does not repeat the reader's formula for
// them. The Coons side uses boundary points alone and the tensor side all sixteen, so wrong inner
// points show up as a difference.
TEST_F(MeshTest, CoonsPatchBecomesTheSameSurfaceAsATensorPatch) {
  // Curved, uneven boundary curves.
  const std::array<std::array<int, 2>, 12> boundary = {{{10, 10}, {0, 60}, {40, 120}, {20, 200}, {90, 230},
                                                        {150, 170}, {240, 210}, {200, 140}, {250, 70},
                                                        {230, 20}, {140, 50}, {70, 0}}};
  const auto mesh = ReadOk(PatchDict(6), CoonsData(boundary));
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->Patches.size(), 1u);
  const TPDFMeshPatch& patch = mesh->Patches[0];
  auto p = [&](int i, int j) { return At(patch, i, j); };
  // At 0 and 1 the tensor surface shrinks to a boundary curve and the inner points drop out. The
  // values in between are the ones that test them.
  for (double u : {0.0, 0.2, 0.5, 0.7, 1.0}) {
    for (double v : {0.0, 0.1, 0.5, 0.8, 1.0}) {
      // The Coons surface: the two ruled surfaces between opposite boundary
      // curves less the bilinear surface of the corners.
      const TPDFMeshPoint c1 = Bezier(p(0, 0), p(1, 0), p(2, 0), p(3, 0), u);
      const TPDFMeshPoint c2 = Bezier(p(0, 3), p(1, 3), p(2, 3), p(3, 3), u);
      const TPDFMeshPoint d1 = Bezier(p(0, 0), p(0, 1), p(0, 2), p(0, 3), v);
      const TPDFMeshPoint d2 = Bezier(p(3, 0), p(3, 1), p(3, 2), p(3, 3), v);
      // The member pointer lets one expression serve both X and Y. At u = v = 0 each ruled part
      // gives p00, and subtracting the corner term once leaves p00.
      auto coons = [&](double TPDFMeshPoint::*c) {
        return (1 - v) * (c1.*c) + v * (c2.*c) + (1 - u) * (d1.*c) + u * (d2.*c) -
               ((1 - u) * (1 - v) * (p(0, 0).*c) + (1 - u) * v * (p(0, 3).*c) + u * (1 - v) * (p(3, 0).*c) +
                u * v * (p(3, 3).*c));
      };
      // The tensor surface over all sixteen points.
      std::array<TPDFMeshPoint, 4> rows;
      // v runs along j within each row, then u runs across the four results. This matches c1 and
      // c2, which follow i with u.
      for (int i = 0; i < 4; ++i) rows[static_cast<size_t>(i)] = Bezier(p(i, 0), p(i, 1), p(i, 2), p(i, 3), v);
      const TPDFMeshPoint tensor = Bezier(rows[0], rows[1], rows[2], rows[3], u);
      SCOPED_TRACE("u " + std::to_string(u) + " v " + std::to_string(v));
      EXPECT_NEAR(tensor.X, coons(&TPDFMeshPoint::X), 1e-9);
      EXPECT_NEAR(tensor.Y, coons(&TPDFMeshPoint::Y), 1e-9);
    }
  }
}

// A raw value maps to low + raw * (high - low) / (2^bits - 1), so the largest raw value reaches
// the upper end exactly. With 4 bits and the range 10 to -5, raw 5 gives 10 - 5 = 5, which also
// shows that a range may run downwards.
TEST_F(MeshTest, DecodeMapsEveryBitWidth) {
  // One triangle of three vertices with 2-bit flags, so that most vertices
  // end inside a byte and are padded.
  const struct {
    int coordinateBits;
    const char* coordinateRange;
    // Raw values as stored, unsigned because the 32-bit cases use the top bit.
    std::array<uint32_t, 3> coordinate;
    std::array<double, 3> x;
    int componentBits;
    const char* componentRange;
    std::array<uint32_t, 3> component;
    std::array<double, 3> c;
  } cases[] = {
      {1, "0 10", {0, 1, 1}, {0, 10, 10}, 1, "0 1", {1, 0, 1}, {1, 0, 1}},
      {2, "-3 3", {0, 1, 3}, {-3, -1, 3}, 2, "0 3", {3, 2, 1}, {3, 2, 1}},
      {4, "10 -5", {0, 15, 5}, {10, -5, 5}, 4, "0 30", {15, 0, 1}, {30, 0, 2}},
      {8, "0 2550", {255, 1, 128}, {2550, 10, 1280}, 8, "0 255", {255, 0, 7}, {255, 0, 7}},
      {12, "0 4095", {4095, 1, 2048}, {4095, 1, 2048}, 12, "0 1", {4095, 0, 4095}, {1, 0, 1}},
      {16, "0 65535", {65535, 258, 1}, {65535, 258, 1}, 16, "-1 1", {0, 65535, 32768}, {-1, 1, 1.0 / 65535}},
      {24, "0 16777215", {16777215, 1, 8388608}, {16777215, 1, 8388608}, 8, "0 255", {255, 0, 7}, {255, 0, 7}},
      {32, "0 4294967295", {0xFFFFFFFF, 1, 0x80000000}, {4294967295.0, 1, 2147483648.0},
       1, "0 1", {0, 0, 1}, {0, 0, 1}},
      {32, "-1000 1000", {0, 0xFFFFFFFF, 0x7FFFFFFF}, {-1000, 1000, -1000.0 / 4294967295.0},
       16, "0 1", {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coordinateBits) + " bits [" + c.coordinateRange + "]");
    const std::string dict = "<< /ShadingType 4 /BitsPerFlag 2 /BitsPerCoordinate " + std::to_string(c.coordinateBits) +
                             " /BitsPerComponent " + std::to_string(c.componentBits) + " /Decode [" +
                             c.coordinateRange + " " + c.coordinateRange + " " + c.componentRange + "] >>";
    BitWriter w;
    for (size_t k = 0; k < 3; ++k) {
      // y takes the same raw values in reverse order, so a mix-up of x and y shows in the first
      // and last vertex. The expected vertices below pair x[0] with x[2] for the same reason.
      w.Put(0, 2).Put(c.coordinate[k], c.coordinateBits).Put(c.coordinate[2 - k], c.coordinateBits);
      // In the 1-bit case a vertex is 2 + 1 + 1 + 1 = 5 bits and three are padding. Without Align
      // the next flag would start in the wrong place.
      w.Put(c.component[k], c.componentBits).Align();
    }
    const auto mesh = ReadOk(dict, w.Data());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Problem, "");
    ASSERT_EQ(mesh->Patches.size(), 1u);
    ExpectTriangle(*mesh, 0, {Vertex{c.x[0], c.x[2], {c.c[0]}}, Vertex{c.x[1], c.x[1], {c.c[1]}},
                              Vertex{c.x[2], c.x[0], {c.c[2]}}});
  }
}

TEST_F(MeshTest, FunctionShadingCarriesOneValueAVertex) {
  BitWriter w;
  // Each vertex has one colour byte, mapped onto 0 to 1 by the last Decode pair: 51 / 255 = 0.2.
  // The mesh keeps this t and not the function's result.
  w.Vertex8(0, 1, 2, {0}).Vertex8(0, 3, 4, {255}).Vertex8(0, 5, 6, {51});
  // The colour space has four components, but the function takes one t.
  const auto mesh = ReadOk(
      "<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1]"
      " /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >> >>",
      w.Data(), 4);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->Components, 1);
  EXPECT_EQ(mesh->Colours.size(), 3u);
  ExpectTriangle(*mesh, 0, {Vertex{1, 2, {0}}, Vertex{3, 4, {1}}, Vertex{5, 6, {0.2}}});

  // A null Function is no function: each vertex has the space's values.
  BitWriter rgb;
  // Three colour bytes a vertex and five Decode pairs fit only if the null entry is ignored. With
  // a real Function, a Decode this long is refused.
  rgb.Vertex8(0, 1, 2, {1, 2, 3}).Vertex8(0, 3, 4, {4, 5, 6}).Vertex8(0, 5, 6, {7, 8, 9});
  const auto plain = ReadOk(
      "<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8"
      " /Decode [0 255 0 255 0 255 0 255 0 255] /Function null >>",
      rgb.Data(), 3);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Components, 3);
  ExpectTriangle(*plain, 0, {Vertex{1, 2, {1, 2, 3}}, Vertex{3, 4, {4, 5, 6}}, Vertex{5, 6, {7, 8, 9}}});
}

TEST_F(MeshTest, UnusableDictionariesGiveNothing) {
  // Enough for a complete patch even of type 7 with 8-bit fields, which takes 1 + 32 + 4 = 37
  // bytes. An empty result therefore comes from the dictionary or the component count, not from
  // short data.
  const std::string data(64, '\0');
  const struct {
    const char* dict;
    // Components of the colour space, as the caller would pass them. Without a Function, Decode
    // needs 4 + 2 * components numbers, so 3 components need 10.
    int components;
  } cases[] = {
      {"<< /ShadingType 3 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 4 /BitsPerCoordinate 3 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 4 /BitsPerCoordinate 64 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 4 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 6 /BitsPerCoordinate 8 /BitsPerComponent 32 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 6 /BitsPerCoordinate 8 /BitsPerComponent 24 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 7 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 1 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 7 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 16 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 1 /Decode [0 1 0 1 0 1] >>", 1},
      {"<< /ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1 0 1] >>", 1},
      // Decode of the wrong size, missing or not numbers.
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1] >>", 3},
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0] >>", 1},
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 >>", 1},
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 /A 0 1] >>", 1},
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1]"
       " /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>",
       3},
      // No colour space components (and no function), or more than any space has.
      {"<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1] >>", 0},
      {"<< /ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 2 /Decode [0 1 0 1 0 1] >>", 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    EXPECT_FALSE(Read(c.dict, data, c.components).has_value());
  }
  // A null dictionary pointer also gives no mesh, so callers need not check for it first.
  EXPECT_FALSE(ReadMeshShading(nullptr, data, 1, Access).has_value());
}

// Bad data is not a bad dictionary: the mesh is still returned, with the patches finished before
// the damage and a message in Problem. Reading stops there, as the flag case shows: a whole
// triangle follows the bad vertex, yet the count stays at 1.
TEST_F(MeshTest, DamagedDataKeepsWhatIsComplete) {
  BitWriter triangle;
  triangle.Vertex8(0, 1, 1, {1}).Vertex8(0, 2, 2, {2}).Vertex8(0, 3, 3, {3});
  // A whole type 6 patch takes 29 bytes: flag, 24 of points, 4 of colours. Cutting a second copy
  // to 9 bytes ends it after four points, and cutting it to 27 ends it two colours short.
  BitWriter patch;
  patch.Put(0, 8);
  for (int k = 0; k < 12; ++k) patch.Put(static_cast<uint64_t>(k), 8).Put(static_cast<uint64_t>(k), 8);
  patch.Put(1, 8).Put(2, 8).Put(3, 8).Put(4, 8);
  const std::string twoVertices = BitWriter().Vertex8(0, 1, 1, {1}).Vertex8(0, 2, 2, {2}).Data();
  const struct {
    const char* name;
    std::string dict;
    std::string data;
    size_t patches;
    // The exact text expected in Problem. Data that ends cleanly between shapes, or is empty,
    // leaves it empty.
    std::string problem;
  } cases[] = {
      {"triangle missing its third vertex", kFree8, twoVertices, 0, "mesh data ends inside a triangle"},
      {"vertex cut short", kFree8, triangle.Data() + std::string(2, '\0'), 1, "mesh data ends inside a vertex"},
      {"free-form flag out of range", kFree8,
       triangle.Data() + BitWriter().Vertex8(3, 0, 0, {0}).Data() + triangle.Data(), 1, "mesh edge flag out of range"},
      {"patch cut short", PatchDict(6), patch.Data() + patch.Data().substr(0, 9), 1, "mesh data ends inside a patch"},
      {"patch colour cut short", PatchDict(6), patch.Data() + patch.Data().substr(0, 27), 1,
       "mesh data ends inside a patch"},
      {"patch flag out of range", PatchDict(6), patch.Data() + "\x04" + patch.Data().substr(1), 1,
       "mesh edge flag out of range"},
      {"first patch continues nothing", PatchDict(7), "\x02" + std::string(60, '\0'), 0,
       "mesh edge flag continues a patch that does not exist"},
      {"no data", PatchDict(7), "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = ReadOk(c.dict, c.data);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Patches.size(), c.patches);
    EXPECT_EQ(mesh->Problem, c.problem);
  }
}

TEST_F(MeshTest, NonFiniteCoordinatesDropTheirTriangles) {
  // The x range is wider than a double holds: every x decodes to an
  // infinity or NaN.
  BitWriter w;
  // The fourth vertex continues the first triangle, so both triangles would have bad x values. The
  // y values are all finite, which shows that one bad coordinate is enough to drop a triangle.
  w.Vertex8(0, 0, 1, {1}).Vertex8(0, 255, 2, {2}).Vertex8(0, 9, 3, {3}).Vertex8(1, 9, 9, {4});
  // 1.7e308 is written out in digits because PDF numbers have no exponent form. Each end of the
  // range is still a finite double, but their distance of 3.4e308 is not.
  const std::string huge = "17" + std::string(307, '0');
  const auto mesh = ReadOk("<< /ShadingType 4 /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [-" +
                               huge + " " + huge + " 0 255 0 255] >>",
                           w.Data());
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->Patches.empty());
  // Dropping such a triangle is not reported as damage to the data.
  EXPECT_EQ(mesh->Problem, "");
}

TEST_F(MeshTest, PatchCapStopsReading) {
  // Six triangles: one new triangle and five continuing it.
  BitWriter free;
  free.Vertex8(0, 0, 0, {0}).Vertex8(0, 1, 0, {0}).Vertex8(0, 0, 1, {0});
  for (int k = 0; k < 5; ++k) free.Vertex8(1, k, k, {0});
  // Six triangles: a lattice of four rows of two.
  BitWriter lattice;
  // Four rows of two vertices make three cells, hence six triangles.
  for (int k = 0; k < 8; ++k) lattice.Vertex8(-1, k % 2, k / 2, {0});
  const std::string lattice2 =
      "<< /ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 2 /Decode [0 255 0 255 0 255] >>";
  // Six patches of a type 7 mesh, each continuing the previous.
  BitWriter patches;
  patches.Put(0, 8);
  for (int k = 0; k < 16; ++k) patches.Put(0, 16);
  patches.Put(0, 32);
  // A continuing patch has twelve new points of 16 bits and two colours of 8 bits. The points go
  // in as one 192-bit zero field, which Put allows.
  for (int n = 1; n < 6; ++n) patches.Put(1, 8).Put(0, 12 * 16).Put(0, 16);
  const struct {
    const char* name;
    std::string dict, data;
  } cases[] = {
      {"free", kFree8, free.Data()}, {"lattice", lattice2, lattice.Data()}, {"tensor", PatchDict(7), patches.Data()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A cap equal to the number of patches is not an overrun: all six are kept and Problem stays
    // empty.
    const auto all = ReadCapped(c.dict, c.data, 6);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Patches.size(), 6u);
    EXPECT_EQ(all->Problem, "");
    const auto capped = ReadCapped(c.dict, c.data, 4);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->Patches.size(), 4u);
    // Going over the cap keeps what was read up to it and puts the limit's name in Problem, so a
    // caller can tell it from damaged data.
    EXPECT_EQ(capped->Problem, limits::kMaxShadingPatches.Name);
  }

  // A lattice row that never ends makes no triangle: its colours stop at
  // four for every patch the cap allows.
  BitWriter row;
  // One hundred vertices in rows of 1000 never finish the first row. The patch count stays at
  // zero, so a cap on patches alone would never stop the reading.
  for (int k = 0; k < 100; ++k) row.Vertex8(-1, k, 0, {0});
  const auto endless = ReadCapped(
      "<< /ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 1000 /Decode [0 255 0 255 0 255] >>",
      row.Data(), 3);
  ASSERT_TRUE(endless);
  EXPECT_TRUE(endless->Patches.empty());
  // A cap of 3 patches allows 3 * 4 = 12 colours, one value each here, so reading stops well
  // before the hundredth vertex.
  EXPECT_EQ(endless->Colours.size(), 12u);
  EXPECT_EQ(endless->Problem, limits::kMaxShadingPatches.Name);
}

}  // namespace
}  // namespace quarvel::render
