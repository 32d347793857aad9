#include "render/driver.h"

#include <cstdlib>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>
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

// The threads a page range uses: the request's count, or with 0 the
// environment's QUARVEL_RENDER_THREADS, else 2 where the machine has more
// than one core. With 2 the next page is drawn while the previous one is
// encoded and written; the pages' bytes are the same either way.
int RenderThreads(const TRenderRequest& request) {
  if (request.Threads > 0) return request.Threads;
  if (const char* env = std::getenv("QUARVEL_RENDER_THREADS"); env != nullptr && *env != 0)
    return std::atoi(env) > 1 ? 2 : 1;
  return std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

void AppendLine(std::string& text, const std::string& line) {
  if (line.empty()) return;
  if (!text.empty()) text += "\r\n";
  text += line;
}

// One page on its way to its file: drawn on the calling thread, then
// encoded and written, possibly on the encoding thread while the next page
// is drawn.
struct TPageJob {
  int32_t Page = 0;
  std::optional<TPageFile> File;
  std::unique_ptr<draw::Bitmap> Bitmap;  // the drawn page; null when there is nothing to encode
  std::string Text;                      // the page's error text so far
};

// Draws the job's page onto a white bitmap: spare (the bitmap of a page
// already written) when the sizes agree, else a new one. A page that gives
// nothing to encode leaves the job without a bitmap, its file removed or
// committed empty, and its reason in the job's text.
void DrawPage(TPDFRenderer& renderer, pdf::TPDFDictionary* page, const TRenderRequest& request, TPageJob& job,
              std::unique_ptr<draw::Bitmap>& spare) {
  if (page == nullptr) {
    job.File->Discard();
    job.Text = "Page not rendered: the page cannot be found";
    return;
  }
  const bool known = request.Encoder || request.Options == kOutputJPEG || request.Options == kOutputBMP;
  if (!known) {
    job.File->Commit({});
    job.Text = "Output option " + std::to_string(request.Options) + " is not supported";
    return;
  }

  std::unique_ptr<draw::Bitmap> bitmap = std::move(spare);
  TPageGeometry geometry;
  try {
    geometry = PageGeometry(page, renderer.FCropType, request.Scale, request.Area);
    if (bitmap == nullptr || bitmap->width() != geometry.PixelWidth || bitmap->height() != geometry.PixelHeight) {
      bitmap.reset();  // the old one goes first: two page bitmaps may not fit together
      bitmap = draw::Bitmap::Create(geometry.PixelWidth, geometry.PixelHeight);
    }
    if (bitmap == nullptr) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    job.File->Discard();
    job.Text = "Page not rendered: no memory for the page bitmap";
    return;
  } catch (const std::exception& e) {
    job.File->Discard();
    job.Text = std::string("Page not rendered: ") + e.what();
    return;
  }
  bitmap->Fill(draw::kWhite);

  try {
    renderer.ClearCachedResources();
    renderer.RenderPage(page, *bitmap, geometry.CanvasMat, geometry.Height);
    job.Text = renderer.ErrorDesc();
  } catch (const std::exception& e) {
    // What was drawn before the failure is still written.
    job.Text = std::string("Rendering exception: ") + e.what();
  }
  job.Bitmap = std::move(bitmap);
}

// Encodes the job's bitmap into its file; a failure is added to the job's
// text. Touches nothing but the job, so it may run beside the drawing of
// the next page.
void FinishPage(const TPageEncoder& encoder, TPageJob& job) {
  if (job.Bitmap == nullptr) return;
  std::string why;
  TEncodedPage bytes;
  try {
    bytes = encoder(*job.Bitmap, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!bytes) {
    job.File->Discard();
    AppendLine(job.Text, "Page not written: encoding failed" + (why.empty() ? std::string() : ": " + why));
  } else if (!job.File->Commit(*bytes)) {
    AppendLine(job.Text, "Page not written: the file cannot be written: " + job.File->Reason());
  }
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
  const bool overlap = RenderThreads(request) > 1 && StartPage != EndPage;
  const bool numbered = StartPage != EndPage;

  // At most two pages are in hand: the one being drawn and the one before
  // it being encoded and written. Their texts join the call's text in page
  // order. The encoding is declared after its job, so that leaving early
  // waits for it before the job goes.
  std::unique_ptr<draw::Bitmap> spare;
  std::unique_ptr<TPageJob> pending;
  std::future<void> encoding;
  auto settle = [&] {
    if (pending == nullptr) return;
    if (encoding.valid()) encoding.get();
    AppendPageText(ErrorText, pending->Text, pending->Page, numbered);
    spare = std::move(pending->Bitmap);
    pending.reset();
  };

  for (int32_t page = StartPage; page <= EndPage; ++page) {
    const std::optional<std::filesystem::path> path = PathOf(PageFileName(FileName, page));
    auto job = std::make_unique<TPageJob>();
    job->Page = page;
    if (path) job->File.emplace(*path);
    if (!job->File || !job->File->IsOpen()) {
      settle();
      throw TRenderFileError("Cannot create the output file \"" + (path ? path->string() : std::string()) +
                             "\"" + (job->File ? ": " + job->File->Reason() : std::string()));
    }
    // Without overlap the page before is already written: its bitmap is
    // taken up for this page instead of a second one being made.
    if (!overlap) settle();
    DrawPage(*renderer, document.PageTree().GetPage(page), request, *job, spare);
    // The page's stream data can be read again from the file if needed.
    document.ReleaseReadData();
    settle();
    pending = std::move(job);
    if (overlap && pending->Bitmap != nullptr) {
      try {
        encoding = std::async(std::launch::async, [&encoder, current = pending.get()] { FinishPage(encoder, *current); });
        continue;
      } catch (const std::system_error&) {
        // No thread to be had: this page is finished here.
      }
    }
    FinishPage(encoder, *pending);
  }
  settle();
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
  TPageJob job;
  job.Page = Page;
  if (path) job.File.emplace(*path);
  if (!job.File || !job.File->IsOpen()) {
    // The call fails; its text tells the system's reason.
    if (job.File) ErrorText = job.File->Reason();
    return 2;
  }

  std::unique_ptr<TPDFRenderer> renderer = MakeRenderer(document, request, request.CropType);
  std::unique_ptr<draw::Bitmap> spare;
  DrawPage(*renderer, document.PageTree().GetPage(Page), request, job, spare);
  FinishPage(EncoderOf(request), job);
  ErrorText = std::move(job.Text);
  return 1;
}

}  // namespace quarvel::render
