// Documents built in the tests, a scratch folder, and reading back the
// JPEG files the driver writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "pdf/document/document.h"
#include "tests/common/pdf_builder.h"

namespace quarvel::render::test {

using Bytes = std::vector<uint8_t>;

struct TestPage {
  std::string entries;  // extra entries of the page dictionary
  std::string content;  // its content stream
};

// Catalog 1 (with catalogEntries), page tree root 2 (with rootEntries),
// then each page and its content stream, then the extra objects.
inline std::string MakePdf(const std::vector<TestPage>& pages,
                           const std::string& rootEntries = "/MediaBox [0 0 612 792]",
                           const std::string& catalogEntries = "",
                           const std::vector<std::pair<int, std::string>>& extraObjects = {}) {
  pdf::test::PdfBuilder b;
  std::string kids;
  // Page i is object 3 + 2 * i and its content stream the number after it, so three pages take 3
  // to 8. Extra objects need numbers above the last stream, or they would define one of these
  // twice.
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R " + catalogEntries + ">>");
  b.Obj(2, "<</Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] " + rootEntries + ">>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const int num = int(3 + 2 * i);
    b.Obj(num, "<</Type /Page /Parent 2 0 R /Contents " + std::to_string(num + 1) + " 0 R " +
                   pages[i].entries + ">>");
    b.Stream(num + 1, "", pages[i].content);
  }
  for (const auto& [num, body] : extraObjects) b.Obj(num, body);
  return b.WithTable("/Root 1 0 R");
}

inline std::unique_ptr<pdf::TPDFDocument> Load(const std::string& pdf) {
  auto doc = std::make_unique<pdf::TPDFDocument>();
  // A failed load is only recorded and the document returned all the same, since ASSERT needs a
  // function returning void.
  EXPECT_EQ(doc->LoadFromString(pdf), pdf::kLoadOK);
  return doc;
}

inline std::unique_ptr<pdf::TPDFDocument> MakeDocument(const std::vector<TestPage>& pages,
                                                       const std::string& rootEntries = "/MediaBox [0 0 612 792]") {
  return Load(MakePdf(pages, rootEntries));
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running side by side out of each
    // other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("quarvel-driver-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::u16string Name(const std::string& leaf) const {
    const std::string p = (dir_ / leaf).string();
    // Each byte becomes one UTF-16 unit, so the path has to be plain ASCII.
    return std::u16string(p.begin(), p.end());
  }
  // The files of the folder, by name.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets a test compare with a literal list.
    // Subfolders are listed too.
    std::sort(names.begin(), names.end());
    return names;
  }
  Bytes Read(const std::string& leaf) const {
    std::ifstream in(dir_ / leaf, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

// The payload of the first JPEG segment with this marker, or nothing.
inline std::optional<Bytes> Segment(const Bytes& jpeg, uint8_t marker) {
  // The first two bytes are the start marker. A segment's length is big-endian and counts its own
  // two bytes but not the marker, so a length of 16 means 14 payload bytes, from at + 4 up to at +
  // 18.
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t kind = jpeg[at + 1];
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (kind == marker) return Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length);
    // Entropy-coded data follows the start of scan, with no length to step by.
    if (kind == 0xDA) break;
    at += 2 + length;
  }
  return std::nullopt;
}

struct DecodedImage {
  int width = 0;
  int height = 0;
  Bytes rgb;  // packed R, G, B rows

  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

struct DecodeErrors {
  // Has to stay the first member: libjpeg keeps a pointer to it, which the error handler casts
  // back to DecodeErrors.
  jpeg_error_mgr base;
  std::jmp_buf resume;
};

// libjpeg requires that error_exit does not return, and its default ends the process; the jump
// takes control back to DecodeJpeg.
extern "C" inline void OnDriverDecodeError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeErrors*>(cinfo->err)->resume, 1);
}

inline std::optional<DecodedImage> DecodeJpeg(const Bytes& jpeg) {
  if (jpeg.empty()) return std::nullopt;
  DecodedImage image;
  // Zeroed, so that jpeg_destroy_decompress finds no memory manager to release if an error comes
  // before one is set up.
  jpeg_decompress_struct cinfo{};
  DecodeErrors errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnDriverDecodeError;
  // Must be set before the first libjpeg call that can fail. It gives 0 at first and 1 when the
  // error handler jumps back here.
  if (setjmp(errors.resume) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Set after the header is read, which picks a default colour space, and before decompression
  // starts, which fixes the output format.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  image.width = int(cinfo.output_width);
  image.height = int(cinfo.output_height);
  image.rgb.assign(size_t(image.width) * image.height * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image.rgb.data() + size_t(cinfo.output_scanline) * image.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

}  // namespace quarvel::render::test
