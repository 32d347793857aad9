// The one registry of limits that hostile input runs into. Every limit is a
// named constant with the reason it exists; hitting one gives the same
// recovery result as damaged data (null, a partial container, the data
// decoded so far), never a crash, a hang or an allocation beyond it.
//
// Limits that input trips while a document is read carry a name: the
// document's warnings report the trip under it (base/diagnostics.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarvel::limits {

// A limit with the name its trips are reported under. It converts to its
// value, so comparisons and arithmetic read as with a plain constant.
template <class T>
struct Limit {
  const char* Name;
  T Value;
  constexpr operator T() const { return Value; }
};

// Arrays and dictionaries nested deeper than this are cut off: real files
// nest a handful of levels, and parsing, serialising and walking all keep a
// depth counter against this value instead of using unbounded recursion.
inline constexpr Limit<int> kMaxNestingDepth{"MaxNestingDepth", 256};

// Distinct dictionary keys one object factory shares: keys read from a
// file are one shared name object each (a document repeats a few dozen
// keys over thousands of dictionaries), and a file of ever new keys must
// not grow the table that finds them; keys past this many are made one
// per use, as other names are.
inline constexpr size_t kMaxSharedKeyNames = 4096;

// PDF's own architectural limit on object numbers; a larger number in a
// file is damage, and bounding it bounds every table indexed by it.
inline constexpr Limit<int64_t> kMaxObjectNumber{"MaxObjectNumber", 8388607};

// Generations fit five digits so cross-reference lines stay 20 bytes.
inline constexpr Limit<int> kMaxGeneration{"MaxGeneration", 65535};

// Decoded stream data stops growing here; a compression bomb returns what
// it decoded up to this size.
inline constexpr Limit<size_t> kMaxDecodedStreamSize{"MaxDecodedStreamSize", size_t(256) << 20};

// Cross-reference sections followed through Prev chains; a longer chain is
// damage (or a loop that the visited set did not catch).
inline constexpr Limit<int> kMaxXrefSections{"MaxXrefSections", 10000};

// Predictor rows: Colors * BitsPerComponent * Columns above this many bytes
// per row make the predictor be skipped rather than allocate a huge row.
inline constexpr size_t kMaxPredictorRowBytes = size_t(1) << 24;


// Filters applied to one stream: real files chain two or three, and each
// step may expand its input up to kMaxDecodedStreamSize, so an endless
// Filter array must not turn into endless work.
inline constexpr Limit<size_t> kMaxFilterChainLength{"MaxFilterChainLength", 16};

// Bytes scanned ahead of an array of references to size its storage at
// once; past this the array simply grows as elements arrive, so an
// unclosed array cannot make every parse scan to the end of the file.
inline constexpr size_t kMaxArrayHintScan = size_t(64) << 10;

// A trailer or cross-reference stream dictionary is parsed from at most
// this many bytes: real ones take a few hundred, and a damaged one must not
// turn the rest of the file into objects.
inline constexpr Limit<int64_t> kMaxTrailerBytes{"MaxTrailerBytes", int64_t(1) << 20};

// A document read from a file keeps only recently read blocks of it in
// memory: the small reads of cross-reference data, object headers and
// dictionaries come back to the same places, while the large reads of
// stream data go straight to the file. This budget bounds those blocks
// (one block is kSourceBlockBytes) whatever the size of the file.
inline constexpr int64_t kSourceBlockBytes = int64_t(16) << 10;
inline constexpr int64_t kMaxSourceCacheBytes = int64_t(256) << 10;


// Width and height of a bitmap in pixels: the drawing back end cannot
// address a larger side, so a bigger page or image is refused at creation
// instead of failing somewhere inside a drawing call.
inline constexpr int kMaxBitmapSide = 32767;

// Pixels of one bitmap (width times height): at four bytes a pixel this
// caps one page or image at 512 MiB, so a huge page box or image size in a
// file cannot exhaust memory; creating a larger bitmap fails cleanly.
inline constexpr int64_t kMaxBitmapPixels = int64_t(1) << 27;

// Device coordinates handed to the rasteriser are clamped to this range:
// it works in 24.8 fixed point (about +/-8.3 million), where a larger value
// wraps around and turns the shape into garbage. The margin leaves room for
// stroke widths and curve flattening; a page is at most kMaxBitmapSide wide.
inline constexpr double kMaxDeviceCoordinate = 4194304.0;


// Levels of a page tree walked down through Kids or up through Parent:
// real trees are a handful of levels deep, and a walk that goes further is
// following damage (the visited sets end cycles, this ends long chains).
inline constexpr Limit<int> kMaxPageTreeDepth{"MaxPageTreeDepth", 256};


// Distinct warnings one document keeps (base/diagnostics.h): a repeat of
// the same kind, object and limit only counts up, but a file of a million
// broken objects must not turn into a million entries. Past this the
// further warnings are only counted, on one last entry under this name.
inline constexpr Limit<size_t> kMaxDiagnostics{"MaxDiagnostics", 1000};


// XMP packets read from a Metadata stream: real packets, thumbnails
// included, stay well below a megabyte; past this the packet is not parsed
// so that a hostile stream cannot become a tree many times its size.
inline constexpr size_t kMaxXmpPacketSize = size_t(16) << 20;

// Element nesting in an XMP packet: real packets nest about a dozen levels
// (extension schemas included); deeper input is refused while parsing.
inline constexpr int kMaxXmpDepth = 64;


// Values in the sample table of one sampled (type 0) function: Size and
// BitsPerSample come from the file, and real tint tables hold well under a
// million values, so a larger table is refused instead of allocated.
inline constexpr size_t kMaxFunctionSamples = size_t(1) << 24;

// Inputs of a sampled function: interpolation blends 2^inputs table
// corners per evaluation, so more inputs are refused.
inline constexpr int kMaxSampledFunctionInputs = 16;

// Stitching functions nested in each other, and functions in one tree: a
// file can make a stitching function name itself, and building or running
// the tree recurses once per level.
inline constexpr int kMaxFunctionNesting = 32;
inline constexpr int kMaxFunctionNodes = 1024;

// The operand stack of a calculator (type 4) function; a push beyond it
// ends the run. Real programs use a few dozen entries at most.
inline constexpr size_t kMaxCalculatorStack = 1000;

// Braces nested in a calculator program; running recurses once per level,
// so a deeper program is refused.
inline constexpr int kMaxCalculatorNesting = 64;

// Colour samples taken along an axial shading: the function's own step
// count (a sampled function's Size) may be huge, and a gradient across a
// page gains nothing from more stops than this.
inline constexpr int kMaxShadingSamples = 4096;

// Colour spaces nested in each other (an Indexed base, an ICC profile's
// Alternate, a Pattern's base); real files nest two levels.
inline constexpr int kMaxColorSpaceNesting = 8;


// Levels of an interactive form's field tree walked down through Kids:
// real forms nest a handful of levels, and a deeper tree is damage (the
// visited set ends cycles, this ends long chains); deeper kids are not
// listed.
inline constexpr int kMaxFieldTreeDepth = 64;

// Cell dividers drawn in a comb field's appearance: one line per cell of a
// MaxLen that a file sets at will; real combs have a few dozen cells, and
// a comb with more is drawn with its text and border but no dividers.
inline constexpr int64_t kMaxCombDividers = 1024;

// Codes one ToUnicode range contributes when a form font's map is inverted
// (Unicode to code, for writing text): codes mapped to single units are 16
// bits at most in practice, so a range claiming more is damage and its
// tail is not visited.
inline constexpr uint64_t kMaxInverseRangeCodes = 65536;

// CID width assignments read from one W array of a form font: a real W
// covers each CID once (65536 at most); overlapping ranges in a damaged
// array would otherwise repeat the work without bound.
inline constexpr int64_t kMaxCIDWidthAssignments = int64_t(1) << 20;


// Direct access reads objects from the open file while it reads another (a
// stream's indirect Length, the object stream that holds a member); those
// nested reads go at most this deep, so a Length that names its own stream,
// or a chain of such objects, ends instead of recursing.
inline constexpr int kMaxDirectReadNesting = 16;

// Decoded object streams that direct access keeps for the life of an open
// file, in bytes: a file of many object streams that each inflate to the
// per-stream cap must not pile them all up; past this the oldest are
// dropped and decoded again when needed.
inline constexpr size_t kMaxDirectObjectStreamBytes = size_t(256) << 20;


// Bytes of error text one render call collects from its pages: a document
// of thousands of broken pages must not grow the text without bound; past
// this the text is cut and marked as cut.
inline constexpr size_t kMaxRenderErrorText = size_t(64) << 10;


// Content runs nested in each other while rendering (form XObjects,
// annotation appearances, Type 3 glyphs, tiling pattern cells): real files
// nest a few levels, and each level is a run on the machine stack, so a
// deeper chain is refused with an error text instead of overflowing it.
inline constexpr int kMaxContentNesting = 24;

// Nested runs started while rendering one page: a form that paints two
// copies of a form that paints two copies of ... doubles the work per
// level, so the total is bounded, not only the depth. Dense real pages
// (one run per Type 3 glyph) stay well below it.
inline constexpr int64_t kMaxNestedRunsPerPage = int64_t(1) << 16;

// Decoded content of one run (a page's Contents array is concatenated):
// the same large stream listed many times must not multiply in memory.
inline constexpr size_t kMaxContentBytes = size_t(256) << 20;

// Operands waiting on the interpreter's stack: leftover operands are kept
// for later operators, but only this many; older ones are dropped, which
// no well-formed operator can notice.
inline constexpr size_t kMaxContentOperands = size_t(1) << 16;

// Colorants of a DeviceN space the interpreter pops per colour: PDF
// allows 32, and the name list of a damaged space may be far longer.
inline constexpr int kMaxDeviceNColorants = 32;

// Saved graphics states (q without Q): each holds a full state copy, so a
// content stream of nothing but q must not grow without bound; further q
// operators are ignored, as are their Q.
inline constexpr int kMaxGraphicsStateDepth = 4096;

// Segments of one path (a rectangle counts five: its move, three lines
// and its close). The rasteriser needs several hundred bytes a segment to
// stroke a path; segments past the limit are left out of the path.
inline constexpr Limit<int64_t> kMaxPathSegments{"MaxPathSegments", int64_t(1) << 18};

// Paths one clip region is the intersection of. Nested rectangles merge
// into one; a region that already holds this many paths takes no more
// (the clip stays as it is).
inline constexpr Limit<size_t> kMaxClipPaths{"MaxClipPaths", 1024};

// Marked-content visibility values saved by BMC and BDC without EMC.
inline constexpr size_t kMaxMarkedContentDepth = 4096;

// Colour stops of one gradient brush: a shading may be sampled into
// thousands of colours, the rasteriser inserts stops one by one in sorted
// order (quadratic in their number), and every fill builds the brush anew;
// evenly chosen samples beyond this count change no visible pixel.
inline constexpr int kMaxGradientStops = 256;

// Pixels on a side of a tiling pattern's tile image: a cell is rendered
// into its own bitmap, and a huge cell must not allocate one per pattern.
inline constexpr int kMaxTileSide = 3000;

// Copies of a tile with space between them that are painted one by one;
// more visible copies are painted from one image padded to the spacing, so
// a tiny spacing cannot turn into millions of drawing calls.
inline constexpr double kMaxSpacedTileCopies = 256;

// Pixels on a side of that padded image: a spacing longer than this is
// first shrunk with the tile, so spacing from a file cannot size the
// allocation.
inline constexpr int kMaxPaddedTileSide = 4096;

// Bytes of tinted tile images one page surface keeps for reuse: an
// uncoloured pattern gets a tile per colour it is given, and a file can give
// it a new colour for every fill. The cache starts over when a new tile
// would pass this.
inline constexpr int64_t kMaxTileCacheBytes = int64_t(16) << 20;

// Bytes of rendered tiling-pattern cells a page keeps for reuse. A page can
// name hundreds of patterns whose cells each cover the page; past this the
// tiles used longest ago are let go and rendered again when used again.
// A page-sized cell at 96 dpi takes about 3.5 MiB, and the two tiles the
// current brushes hold stay alive on top of the budget, so a few page-sized
// tiles are what it keeps: patterns that real pages switch between are
// smaller and all fit, while a page of many page-sized cells, each used
// once, no longer piles up four or five of them.
inline constexpr int64_t kMaxPatternTileBytes = int64_t(4) << 20;

// Points of the glyph outlines one text object collects for its clip (text
// rendering modes 4-7): every glyph shown in such a mode adds its outline,
// and a long content stream must not grow the clip without bound. Glyphs
// past it are still painted but add nothing more to the clip.
inline constexpr size_t kMaxTextClipPoints = size_t(1) << 22;

// Transparency groups open at once on one drawing surface: each holds a
// layer the size of the clip's extents, so content that nests groups must
// not allocate one per level; deeper groups draw straight onto the layer
// that encloses them.
inline constexpr size_t kMaxOpenGroups = 64;

// Patches and triangles of one mesh shading (types 4 to 7): each becomes a
// rasteriser patch of sixteen points and four colours, while the stream's
// length bounds their number only loosely (a triangle of one-bit
// coordinates takes a few bytes). Patches past this are left out.
inline constexpr Limit<size_t> kMaxShadingPatches{"MaxShadingPatches", size_t(1) << 18};

// Function evaluations that sample a function-based shading into an image:
// the image follows the shading's size on the page, and a calculator
// function costs microseconds a call. Past this the image is made coarser
// and stretched over the same area.
inline constexpr Limit<int64_t> kMaxShadingTexturePixels{"MaxShadingTexturePixels", int64_t(1) << 20};

// Work one page may spend on shadings that cost more than their pixels:
// function samples of function-based shadings and patches of mesh
// shadings, counted at every fill that samples or rasterises them anew. A
// content stream can fill a small area with the same large mesh thousands
// of times; past this, such shadings paint nothing more on the page.
inline constexpr Limit<int64_t> kMaxShadingWork{"MaxShadingWork", int64_t(1) << 23};

// Errors kept for one page: every failed nested run adds one, and a page
// can start tens of thousands of them; past this they are counted but
// their texts are not kept.
inline constexpr size_t kMaxPageErrors = 1000;

// Installed fonts (platform/fonts): the data of a face file is read whole
// and kept for the life of the process, shared by every font that uses it.
// Real faces stay well below this (large CJK collections reach 20-60 MiB);
// a larger file under the font folders is not read, so it cannot pin that
// much memory for good.
inline constexpr size_t kMaxInstalledFontSize = size_t(100) << 20;
// CMaps (pdf/fonts/cmap*.cpp). A CMap comes from a font's embedded stream
// or from the predefined tables and is looked up for every character shown.

// Codespace, CID and bf entries one CMap keeps, and the largest entry count
// a begin...range/char block may announce: the largest predefined CMaps
// hold a few tens of thousands of entries, so a stream that would build
// more is damage; further entries are dropped (the parse still reads on).
inline constexpr size_t kMaxCMapEntries = size_t(1) << 20;

// Codes that one beginbfrange entry with an array of destinations maps:
// codes are at most 16 bits there, so a wider range in a file cannot make
// the parser read (or wait for) more destinations than this.
inline constexpr uint32_t kMaxCMapArrayCodes = 65536;

// CMaps followed through usecmap when one is loaded: real chains are two
// or three long (a vertical CMap naming its horizontal one); a longer
// chain is not followed further, and a CMap already in the chain (one that
// names itself, or A naming B naming A) is not linked again.
inline constexpr int kMaxCMapUseDepth = 16;

// Further bf ranges examined for a code whose first containing range gives
// only zero units (a destination offset that wraps to U+0000): the indexed
// lookup cannot skip such a range, and a crafted CMap must not turn every
// lookup into a scan of all its ranges.
inline constexpr size_t kMaxCMapWrapScan = 4096;
// Font programs (pdf/fonts, read by FreeType). FreeType bounds what it
// parses; these bound what the glyph sources build and keep from it.
//
// Points of one glyph outline taken from a font program: real glyphs have
// a few hundred (a dense CJK glyph a few thousand), and a composite glyph
// that repeats a large component must not turn into a huge path; a glyph
// past it is treated as not found. (FreeType 2.12 counts an outline's
// points in 16 bits; this holds whatever a later version allows.)
inline constexpr int kMaxGlyphOutlinePoints = 1 << 15;

// Outline points one glyph source keeps in its cache: outlines live as long
// as the source (the interface hands out pointers to them), so a document
// that asks a hostile font for every glyph must not grow the cache without
// bound; past it, glyphs not yet cached are treated as not found. A page
// of CJK text stays far below it.
inline constexpr size_t kMaxGlyphCachePoints = size_t(1) << 22;

// Selectors one glyph source remembers: selectors come from the document
// (glyph names, codes), and past this count a selector that finds nothing
// is looked up again each time instead of being kept (glyphs found are
// still kept under the points limit above).
inline constexpr size_t kMaxGlyphCacheEntries = size_t(1) << 18;

// Glyph masks a page's drawing surface keeps (render/surface_glyph_masks.cpp):
// each glyph is rasterised once per size and sub-pixel offset and then
// placed; past this many bytes of masks the cache starts afresh, so a page
// of many large or distinct glyphs cannot hold unbounded memory.
inline constexpr Limit<size_t> kMaxGlyphMaskBytes{"MaxGlyphMaskBytes", size_t(64) << 20};

// Font analysis (pdf/fonts/font_collection.h).
//
// Font records one document's font cache keeps: each holds tables of about
// ten kilobytes and a glyph source, and they live as long as the document,
// while a font dictionary in the file may take a few dozen bytes. Fonts met
// past this are not analysed (their text is not drawn).
inline constexpr Limit<size_t> kMaxFontRecords{"MaxFontRecords", size_t(1) << 14};

// Bytes of embedded font programs that the glyph sources of one document's
// fonts are loaded over, counted at every load: a program stream is decoded
// once, but each font naming it gets a glyph source of its own, and the
// Type 1 and CFF parsers keep a parsed copy per source, so many small font
// dictionaries naming one large program must not multiply it. Past this,
// programs are not loaded and the fonts are drawn with installed faces.
inline constexpr Limit<size_t> kMaxFontProgramBytes{"MaxFontProgramBytes", size_t(512) << 20};

// Records made from direct font dictionaries: a direct dictionary is
// analysed anew at every Tf naming it, so a content stream of nothing
// but Tf could otherwise pile up records. Past this a dictionary analysed
// before gets its latest record again.
inline constexpr Limit<size_t> kMaxDirectFontAnalyses{"MaxDirectFontAnalyses", 1024};

// Entries of a CIDFont's /W2 kept in the record: it is kept and not used
// for drawing, and the array form yields one entry per triple.
inline constexpr Limit<size_t> kMaxW2Entries{"MaxW2Entries", size_t(1) << 16};

// Images (codecs/ and render/image_*).
//
// Samples of one decoded image, mask, JBIG2 page or region, or JPEG 2000
// image (width times height, counted in 64 bits before anything is
// allocated): an image of 2^28 pixels already holds 256 MiB at one byte a
// sample and close to a gigabyte in colour, while a dictionary's Width and
// Height cost a few bytes. Larger images are refused and leave "Error
// rendering image".
inline constexpr Limit<int64_t> kMaxImagePixels{"MaxImagePixels", int64_t(1) << 28};

// Bytes the JBIG2 decoder may hold at once (pages, regions, symbol
// dictionaries): its segments state their own sizes, and a few bytes of
// header can ask for gigabytes. Past this its allocations fail and the image
// is not drawn.
inline constexpr Limit<size_t> kMaxJbig2Memory{"MaxJbig2Memory", size_t(512) << 20};

// Decoded images one renderer keeps for later Do of the same image: past
// this many bytes, or this many images, the cache is emptied whole, so that
// a page of many large images does not keep them all.
inline constexpr Limit<int64_t> kMaxImageCacheBytes{"MaxImageCacheBytes", int64_t(100000000)};
inline constexpr Limit<int> kMaxCachedImages{"MaxCachedImages", 100};

// End candidates of an inline image whose end is found by inflating its
// data up to each "EI": each trial inflates from the start, so a content
// stream of many false "EI" must not cost a quadratic amount of inflating.
// Past this the first remaining candidate ends the data.
inline constexpr Limit<int> kMaxInlineImageCandidates{"MaxInlineImageCandidates", 64};

}  // namespace quarvel::limits
