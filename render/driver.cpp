#include "render/driver.h"

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "pdf/document/document.h"
#include "base/limits.h"
#include "platform/draw/bitmap.h"
#include "render/driver_names.h"

namespace quarvel::render {

namespace {

// The document's selected page is put back when a front end ends, also
// when an exception passes.
class TSelectedPageKeeper {
 public:
  explicit TSelectedPageKeeper(pdf::TPDFPageTree& tree) : FTree(tree), FPage(tree.CurrentPage()) {}
  ~TSelectedPageKeeper() {
    if (FPage > 0 && FTree.CurrentPage() != FPage) FTree.SetPage(FPage);
  }
  TSelectedPageKeeper(const TSelectedPageKeeper&) = delete;
  TSelectedPageKeeper& operator=(const TSelectedPageKeeper&) = delete;

 private:
  pdf::TPDFPageTree& FTree;
  int FPage;
};

std::optional<std::filesystem::path> PathOf(std::u16string_view name) {
  if (name.empty()) return std::nullopt;
  try {
    return std::filesystem::path(std::u16string(name));
  } catch (const std::exception&) {
    return std::nullopt;  // not a valid UTF-16 name
  }
}

std::unique_ptr<TPDFRenderer> MakeRenderer(pdf::TPDFDocument& document, const TRenderRequest& request,
                                           int32_t cropType) {
  auto renderer = std::make_unique<TPDFRenderer>(document);
  renderer->FGDIPlusSettings = request.Settings;
  renderer->FDPI = request.Scale;
  renderer->FCropType = cropType;
  renderer->FDestination = rdBitmap;
  renderer->FOCGStateList = request.OCGStates;
  return renderer;
}

TPageEncoder EncoderOf(const TRenderRequest& request) {
  return request.Encoder ? request.Encoder
                         : EncoderForOption(request.Options, request.Scale, request.Quality);
}

void AppendLine(std::string& text, const std::string& line) {
  if (line.empty()) return;
  if (!text.empty()) text += "\r\n";
  text += line;
}

// Renders page onto a new white bitmap and encodes it into file; the file
// is removed when the page gives nothing to write. The page's error text,
// "" when everything went well.
// bitmap is the previous page's bitmap, reused when the sizes agree.
std::string RenderInto(TPDFRenderer& renderer, pdf::TPDFDictionary* page, const TRenderRequest& request,
                       const TPageEncoder& encoder, TPageFile& file, std::unique_ptr<draw::Bitmap>& bitmap) {
  if (page == nullptr) {
    file.Discard();
    return "Page not rendered: the page cannot be found";
  }
  const bool known = request.Encoder || request.Options == kOutputJPEG || request.Options == kOutputBMP;
  if (!known) {
    file.Commit({});
    return "Output option " + std::to_string(request.Options) + " is not supported";
  }

  TPageGeometry geometry;
  try {
    geometry = PageGeometry(page, renderer.FCropType, request.Scale, request.Area);
    if (bitmap == nullptr || bitmap->width() != geometry.PixelWidth || bitmap->height() != geometry.PixelHeight) {
      bitmap.reset();  // the old one goes first: two page bitmaps may not fit together
      bitmap = draw::Bitmap::Create(geometry.PixelWidth, geometry.PixelHeight);
    }
    if (bitmap == nullptr) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    file.Discard();
    return "Page not rendered: no memory for the page bitmap";
  } catch (const std::exception& e) {
    file.Discard();
    return std::string("Page not rendered: ") + e.what();
  }
  bitmap->Fill(draw::kWhite);

  std::string text;
  try {
    renderer.ClearCachedResources();
    renderer.RenderPage(page, *bitmap, geometry.CanvasMat, geometry.Height);
    text = renderer.ErrorDesc();
  } catch (const std::exception& e) {
    // What was drawn before the failure is still written.
    text = std::string("Rendering exception: ") + e.what();
  }

  std::string why;
  TEncodedPage bytes;
  try {
    bytes = encoder(*bitmap, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!bytes) {
    file.Discard();
    AppendLine(text, "Page not written: encoding failed" + (why.empty() ? std::string() : ": " + why));
  } else if (!file.Commit(*bytes)) {
    AppendLine(text, "Page not written: the file cannot be written: " + file.Reason());
  }
  return text;
}

// Adds one page's text to the text of the call, within
// limits::kMaxRenderErrorText.
void AppendPageText(std::string& all, const std::string& text, int32_t page, bool numbered) {
  if (text.empty() || all.size() >= limits::kMaxRenderErrorText) return;
  AppendLine(all, numbered ? "Page " + std::to_string(page) + ": " + text : text);
  if (all.size() > limits::kMaxRenderErrorText) {
    all.resize(limits::kMaxRenderErrorText);
    all += " ...";
  }
}

}  // namespace

int32_t RenderDocumentToFile(pdf::TPDFDocument& document, const TRenderRequest& request, int32_t StartPage,
                             int32_t EndPage, std::u16string_view FileName, std::string& ErrorText) {
  ErrorText.clear();
  TSelectedPageKeeper keeper(document.PageTree());
  if (EndPage < StartPage) std::swap(StartPage, EndPage);
  if (StartPage < 1) StartPage = 1;
  const int32_t count = document.GetPageCount();
  if (EndPage > count) EndPage = count;
  if (EndPage < StartPage) return 1;

  // A range is always bounded by the CropBox.
  std::unique_ptr<TPDFRenderer> renderer = MakeRenderer(document, request, ctCropBox);
  const TPageEncoder encoder = EncoderOf(request);
  std::unique_ptr<draw::Bitmap> bitmap;
  for (int32_t page = StartPage; page <= EndPage; ++page) {
    const std::optional<std::filesystem::path> path = PathOf(PageFileName(FileName, page));
    std::optional<TPageFile> file;
    if (path) file.emplace(*path);
    if (!file || !file->IsOpen())
      throw TRenderFileError("Cannot create the output file \"" + (path ? path->string() : std::string()) +
                             "\"" + (file ? ": " + file->Reason() : std::string()));
    const std::string text =
        RenderInto(*renderer, document.PageTree().GetPage(page), request, encoder, *file, bitmap);
    AppendPageText(ErrorText, text, page, StartPage != EndPage);
  }
  return 1;
}

int32_t RenderPageToFile(pdf::TPDFDocument& document, const TRenderRequest& request, int32_t Page,
                         std::u16string_view FileName, std::string& ErrorText) {
  ErrorText.clear();
  TSelectedPageKeeper keeper(document.PageTree());
  const int32_t count = document.GetPageCount();
  if (Page > count) Page = count;
  if (Page < 1) Page = 1;

  const std::optional<std::filesystem::path> path = PathOf(FileName);
  std::optional<TPageFile> file;
  if (path) file.emplace(*path);
  if (!file || !file->IsOpen()) {
    // The call fails; its text tells the system's reason.
    if (file) ErrorText = file->Reason();
    return 2;
  }

  std::unique_ptr<TPDFRenderer> renderer = MakeRenderer(document, request, request.CropType);
  std::unique_ptr<draw::Bitmap> bitmap;
  ErrorText = RenderInto(*renderer, document.PageTree().GetPage(Page), request, EncoderOf(request), *file, bitmap);
  return 1;
}

}  // namespace quarvel::render
