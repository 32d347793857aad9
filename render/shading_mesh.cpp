// Mesh shadings: free-form and lattice triangle meshes (types 4, 5), Coons
// and tensor-product patch meshes (types 6, 7), read from the packed bit
// fields of the shading stream.
#include "render/shading_mesh.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

constexpr const char* kEndsInsideVertex = "mesh data ends inside a vertex";
constexpr const char* kEndsInsideTriangle = "mesh data ends inside a triangle";
constexpr const char* kEndsInsideRow = "mesh data ends inside a row of the lattice";
constexpr const char* kEndsInsidePatch = "mesh data ends inside a patch";
constexpr const char* kBadFlag = "mesh edge flag out of range";
constexpr const char* kFlagWithoutPatch = "mesh edge flag continues a patch that does not exist";

// The P index of each point in the order a type 7 patch stores them: the
// boundary from p00 round to p10 (the twelve points of a type 6 patch),
// then p11, p12, p22, p21.
constexpr std::array<int, 16> kStreamOrder = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};

// Big-endian bit fields over the data; a read past the end fails and
// consumes nothing.
class TMeshBits {
 public:
  explicit TMeshBits(TBytesView data) : FData(data) {}

  uint64_t Remaining() const { return static_cast<uint64_t>(FData.size()) * 8 - FPos; }
  bool AtEnd() const { return Remaining() == 0; }
  // Skips to the next byte boundary.
  void Align() { FPos = (FPos + 7) & ~uint64_t(7); }

  // bits is 0 to 32; 0 reads the value 0.
  bool Read(int bits, uint32_t& value) {
    if (static_cast<uint64_t>(bits) > Remaining()) return false;
    uint64_t result = 0;
    int need = bits;
    while (need > 0) {
      const int free = 8 - static_cast<int>(FPos & 7);
      const int take = std::min(free, need);
      const unsigned byte = static_cast<unsigned char>(FData[static_cast<size_t>(FPos >> 3)]);
      result = (result << take) | ((byte >> (free - take)) & ((1u << take) - 1));
      need -= take;
      FPos += static_cast<uint64_t>(take);
    }
    value = static_cast<uint32_t>(result);
    return true;
  }

 private:
  TBytesView FData;
  uint64_t FPos = 0;
};

// One /Decode pair for an n-bit field: value v maps to Min + v * Span / (2^n - 1).
struct TDecodeRange {
  double Min = 0, Span = 0, Largest = 1;
  double Map(uint32_t v) const { return Min + Span * (static_cast<double>(v) / Largest); }
};

TDecodeRange MakeRange(double min, double max, int bits) {
  return {min, max - min, std::ldexp(1.0, bits) - 1.0};
}

struct TMeshFormat {
  int Type = 0;
  int CoordinateBits = 0;
  int ComponentBits = 0;
  int FlagBits = 0;  // 0 for type 5
  size_t VerticesPerRow = 0;
  int Components = 0;
  TDecodeRange X, Y;
  std::vector<TDecodeRange> C;
};

bool OneOf(int value, std::initializer_list<int> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

std::optional<TMeshFormat> ReadFormat(TPDFDictionary* shading, int components, const TPDFObjectAccess& access) {
  if (shading == nullptr) return std::nullopt;
  TMeshFormat format;
  format.Type = access.Integer(access.Entry(shading, "ShadingType"), 0);
  if (format.Type < 4 || format.Type > 7) return std::nullopt;
  format.CoordinateBits = access.Integer(access.Entry(shading, "BitsPerCoordinate"), 0);
  format.ComponentBits = access.Integer(access.Entry(shading, "BitsPerComponent"), 0);
  if (!OneOf(format.CoordinateBits, {1, 2, 4, 8, 12, 16, 24, 32})) return std::nullopt;
  if (!OneOf(format.ComponentBits, {1, 2, 4, 8, 12, 16})) return std::nullopt;
  if (format.Type == 5) {
    const int32_t columns = access.Integer(access.Entry(shading, "VerticesPerRow"), 0);
    if (columns < 2) return std::nullopt;
    format.VerticesPerRow = static_cast<size_t>(columns);
  } else {
    format.FlagBits = access.Integer(access.Entry(shading, "BitsPerFlag"), 0);
    if (!OneOf(format.FlagBits, {2, 4, 8})) return std::nullopt;
  }
  // With a function each vertex carries the function's input t alone.
  TPDFObject* function = access.Entry(shading, "Function");
  const bool parametric = function != nullptr && PDFCast<TPDFNull>(function) == nullptr;
  format.Components = parametric ? 1 : components;
  if (format.Components < 1 || format.Components > limits::kMaxDeviceNColorants) return std::nullopt;

  const auto decode =
      access.ExactNumbers(access.Entry(shading, "Decode"), 4 + 2 * static_cast<size_t>(format.Components));
  if (!decode) return std::nullopt;
  const std::vector<double>& d = *decode;
  format.X = MakeRange(d[0], d[1], format.CoordinateBits);
  format.Y = MakeRange(d[2], d[3], format.CoordinateBits);
  for (int k = 0; k < format.Components; ++k) {
    format.C.push_back(MakeRange(d[4 + 2 * k], d[5 + 2 * k], format.ComponentBits));
  }
  return format;
}

class TMeshReader {
 public:
  TMeshReader(const TMeshFormat& format, TBytesView data, size_t maxPatches, TPDFMesh& mesh)
      : FFormat(format), FBits(data), FMaxPatches(maxPatches), FMesh(mesh) {
    // A patch brings at most four new colours; more colours than that are
    // a stream of vertices that never close a patch. Four values a colour
    // bound the memory of colour spaces with many components.
    FMaxColours = 4 * maxPatches;
    FMaxColourValues = 16 * maxPatches;
    FMesh.Components = format.Components;
    ReserveForData(data.size());
  }

  void Read() {
    switch (FFormat.Type) {
      case 4: ReadFreeTriangles(); break;
      case 5: ReadLattice(); break;
      default: ReadPatches(); break;
    }
  }

 private:
  struct TVertex {
    TPDFMeshPoint P;
    uint32_t Colour = 0;
  };

  // Room for the patches the data can hold at most, never past the cap.
  void ReserveForData(size_t bytes) {
    const uint64_t coordinates = 2 * static_cast<uint64_t>(FFormat.CoordinateBits);
    const uint64_t colour = static_cast<uint64_t>(FFormat.Components) * static_cast<uint64_t>(FFormat.ComponentBits);
    uint64_t smallest = 0;  // bits of the smallest unit that adds patches
    uint64_t patchesPerUnit = 1;
    if (FFormat.Type == 4 || FFormat.Type == 5) {
      smallest = (static_cast<uint64_t>(FFormat.FlagBits) + coordinates + colour + 7) / 8 * 8;
      if (FFormat.Type == 5) patchesPerUnit = 2;
    } else {
      const uint64_t points = FFormat.Type == 6 ? 8 : 12;
      smallest = (static_cast<uint64_t>(FFormat.FlagBits) + points * coordinates + 2 * colour + 7) / 8 * 8;
    }
    const uint64_t most = static_cast<uint64_t>(bytes) * 8 / smallest * patchesPerUnit;
    FMesh.Patches.reserve(static_cast<size_t>(std::min<uint64_t>(most, FMaxPatches)));
  }

  // Sets the problem unless an earlier one (a limit) is already there.
  void Fail(const char* problem) {
    if (FMesh.Problem.empty()) FMesh.Problem = problem;
  }
  bool Full() {
    if (FMesh.Patches.size() < FMaxPatches) return false;
    FMesh.Problem = limits::kMaxShadingPatches.Name;
    return true;
  }

  bool ReadPoint(TPDFMeshPoint& point) {
    uint32_t x = 0, y = 0;
    if (!FBits.Read(FFormat.CoordinateBits, x) || !FBits.Read(FFormat.CoordinateBits, y)) return false;
    point = {FFormat.X.Map(x), FFormat.Y.Map(y)};
    return true;
  }
  // Appends a colour to the mesh's colours, its index in index.
  bool ReadColour(uint32_t& index) {
    const size_t first = FMesh.Colours.size();
    if (++FColourCount > FMaxColours || first + FFormat.C.size() > FMaxColourValues) {
      FMesh.Problem = limits::kMaxShadingPatches.Name;
      return false;
    }
    for (const TDecodeRange& range : FFormat.C) {
      uint32_t value = 0;
      if (!FBits.Read(FFormat.ComponentBits, value)) {
        FMesh.Colours.resize(first);
        return false;
      }
      FMesh.Colours.push_back(range.Map(value));
    }
    index = static_cast<uint32_t>(first);
    return true;
  }
  // A vertex of a triangle mesh (after its flag, if any), then the padding
  // to the next byte.
  bool ReadVertex(TVertex& vertex) {
    if (!ReadPoint(vertex.P) || !ReadColour(vertex.Colour)) return false;
    FBits.Align();
    return true;
  }

  bool Finite(const TPDFMeshPoint& point) const { return std::isfinite(point.X) && std::isfinite(point.Y); }
  bool FiniteColour(uint32_t index) const {
    for (size_t k = 0; k < FFormat.C.size(); ++k) {
      if (!std::isfinite(FMesh.Colours[index + k])) return false;
    }
    return true;
  }

  // Adds a patch unless it has a non-finite coordinate or colour; false
  // when the cap is reached.
  bool Emit(const TPDFMeshPatch& patch) {
    if (Full()) return false;
    const int points = patch.Triangle ? 3 : 16;
    const int colours = patch.Triangle ? 3 : 4;
    for (int k = 0; k < points; ++k) {
      if (!Finite(patch.P[static_cast<size_t>(k)])) return true;
    }
    for (int k = 0; k < colours; ++k) {
      if (!FiniteColour(patch.Colour[static_cast<size_t>(k)])) return true;
    }
    FMesh.Patches.push_back(patch);
    return true;
  }
  bool EmitTriangle(const TVertex& a, const TVertex& b, const TVertex& c) {
    TPDFMeshPatch patch;
    patch.Triangle = true;
    patch.P[0] = a.P;
    patch.P[1] = b.P;
    patch.P[2] = c.P;
    patch.Colour = {a.Colour, b.Colour, c.Colour, 0};
    return Emit(patch);
  }

  // Type 4: each vertex has a flag. Flag 0 starts a triangle of it and the
  // next two vertices (their flags ignored); flag 1 joins the new vertex to
  // the previous triangle's last two vertices (vb, vc), flag 2 to its first
  // and last (va, vc).
  void ReadFreeTriangles() {
    std::array<TVertex, 3> triangle;
    bool haveTriangle = false;
    while (!FBits.AtEnd()) {
      if (Full()) return;
      const size_t colours = FMesh.Colours.size();
      uint32_t flag = 0;
      TVertex vertex;
      if (!FBits.Read(FFormat.FlagBits, flag) || !ReadVertex(vertex)) return Fail(kEndsInsideVertex);
      if (flag == 0) {
        triangle[0] = vertex;
        for (size_t k = 1; k < 3; ++k) {
          uint32_t ignored = 0;
          if (!FBits.Read(FFormat.FlagBits, ignored) || !ReadVertex(triangle[k])) return Fail(kEndsInsideTriangle);
        }
        haveTriangle = true;
      } else if (flag == 1 || flag == 2) {
        if (!haveTriangle) {
          // Nothing to continue: the vertex is left out.
          FMesh.Colours.resize(colours);
          --FColourCount;
          continue;
        }
        if (flag == 1) triangle[0] = triangle[1];
        triangle[1] = triangle[2];
        triangle[2] = vertex;
      } else {
        return Fail(kBadFlag);
      }
      if (!EmitTriangle(triangle[0], triangle[1], triangle[2])) return;
    }
  }

  // Type 5: rows of VerticesPerRow vertices; the cell between vertices
  // (i, j) and (i+1, j+1) of rows i, i+1 and columns j, j+1 gives the
  // triangles V(i,j) V(i,j+1) V(i+1,j) and V(i,j+1) V(i+1,j) V(i+1,j+1).
  // Only the previous row is kept.
  void ReadLattice() {
    std::vector<TVertex> previous, current;
    while (!FBits.AtEnd()) {
      if (Full()) return;
      TVertex vertex;
      if (!ReadVertex(vertex)) return Fail(kEndsInsideVertex);
      current.push_back(vertex);
      const size_t j = current.size() - 1;
      if (!previous.empty() && j >= 1) {
        if (!EmitTriangle(previous[j - 1], previous[j], current[j - 1])) return;
        if (!EmitTriangle(previous[j], current[j - 1], current[j])) return;
      }
      if (current.size() == FFormat.VerticesPerRow) {
        previous.swap(current);
        current.clear();
      }
    }
    if (!current.empty()) Fail(kEndsInsideRow);
  }

  // The inner points of the tensor patch that equals the Coons patch with
  // this boundary.
  static void CoonsInnerPoints(TPDFMeshPatch& patch) {
    auto p = [&patch](int i, int j) { return patch.P[static_cast<size_t>(4 * i + j)]; };
    auto combine = [](TPDFMeshPoint corner, TPDFMeshPoint near1, TPDFMeshPoint near2, TPDFMeshPoint side1,
                      TPDFMeshPoint side2, TPDFMeshPoint across1, TPDFMeshPoint across2, TPDFMeshPoint opposite) {
      auto mix = [&](double TPDFMeshPoint::*c) {
        return (-4 * (corner.*c) + 6 * (near1.*c + near2.*c) - 2 * (side1.*c + side2.*c) +
                3 * (across1.*c + across2.*c) - (opposite.*c)) / 9;
      };
      return TPDFMeshPoint{mix(&TPDFMeshPoint::X), mix(&TPDFMeshPoint::Y)};
    };
    // Each inner point from its nearest corner, that corner's two boundary
    // neighbours, the two corners next to it, the points across the patch
    // from the neighbours and the opposite corner.
    patch.P[5] = combine(p(0, 0), p(0, 1), p(1, 0), p(0, 3), p(3, 0), p(3, 1), p(1, 3), p(3, 3));   // p11
    patch.P[6] = combine(p(0, 3), p(0, 2), p(1, 3), p(0, 0), p(3, 3), p(3, 2), p(1, 0), p(3, 0));   // p12
    patch.P[10] = combine(p(3, 3), p(3, 2), p(2, 3), p(3, 0), p(0, 3), p(0, 2), p(2, 0), p(0, 0));  // p22
    patch.P[9] = combine(p(3, 0), p(3, 1), p(2, 0), p(3, 3), p(0, 0), p(0, 1), p(2, 3), p(0, 3));   // p21
  }

  // Types 6 and 7: each patch starts with a flag. Flag 0: all its points
  // (12 boundary points, or 16) and four corner colours. Flags 1, 2, 3: the
  // first edge (p00 to p03) and its two corner colours are the previous
  // patch's edge p03-p33, p33-p30 or p30-p00 respectively, and only the
  // other points and the colours at p33 and p30 follow.
  void ReadPatches() {
    const int points = FFormat.Type == 6 ? 12 : 16;
    TPDFMeshPatch previous;
    bool havePrevious = false;
    while (!FBits.AtEnd()) {
      if (Full()) return;
      uint32_t flag = 0;
      if (!FBits.Read(FFormat.FlagBits, flag)) return Fail(kEndsInsidePatch);
      if (flag > 3) return Fail(kBadFlag);
      if (flag != 0 && !havePrevious) return Fail(kFlagWithoutPatch);
      TPDFMeshPatch patch;
      int firstPoint = 0, firstColour = 0;
      if (flag != 0) {
        // The previous boundary from the edge's start, in stream order.
        for (int k = 0; k < 4; ++k) {
          const int from = kStreamOrder[static_cast<size_t>((3 * static_cast<int>(flag) + k) % 12)];
          patch.P[static_cast<size_t>(kStreamOrder[static_cast<size_t>(k)])] = previous.P[static_cast<size_t>(from)];
        }
        patch.Colour[0] = previous.Colour[flag];
        patch.Colour[1] = previous.Colour[(flag + 1) % 4];
        firstPoint = 4;
        firstColour = 2;
      }
      for (int k = firstPoint; k < points; ++k) {
        if (!ReadPoint(patch.P[static_cast<size_t>(kStreamOrder[static_cast<size_t>(k)])])) {
          return Fail(kEndsInsidePatch);
        }
      }
      for (int k = firstColour; k < 4; ++k) {
        if (!ReadColour(patch.Colour[static_cast<size_t>(k)])) return Fail(kEndsInsidePatch);
      }
      FBits.Align();
      if (FFormat.Type == 6) CoonsInnerPoints(patch);
      previous = patch;
      havePrevious = true;
      if (!Emit(patch)) return;
    }
  }

  const TMeshFormat& FFormat;
  TMeshBits FBits;
  size_t FMaxPatches;
  size_t FMaxColours = 0;
  size_t FMaxColourValues = 0;
  size_t FColourCount = 0;
  TPDFMesh& FMesh;
};

}  // namespace

std::optional<TPDFMesh> ReadMeshShading(TPDFDictionary* shading, TBytesView data, int components,
                                        const TPDFObjectAccess& access) {
  return ReadMeshShading(shading, data, components, access, limits::kMaxShadingPatches);
}

std::optional<TPDFMesh> ReadMeshShading(TPDFDictionary* shading, TBytesView data, int components,
                                        const TPDFObjectAccess& access, size_t maxPatches) {
  const std::optional<TMeshFormat> format = ReadFormat(shading, components, access);
  if (!format) return std::nullopt;
  TPDFMesh mesh;
  TMeshReader reader(*format, data, std::min<size_t>(maxPatches, limits::kMaxShadingPatches), mesh);
  reader.Read();
  return mesh;
}

}  // namespace quarvel::render
