// Content tokens and operand numbers.
#include "render/interp_tokens.h"

#include <cmath>

namespace quarvel::render {

using pdf::TBytes;
using pdf::TBytesView;

namespace {

bool EndsRun(char c) {
  return TPDFContentTokenizer::IsWhite(c) || c == '(' || c == '/' || c == '<' || c == '[' || c == ']';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void TPDFContentTokenizer::SkipWhiteAndComments() {
  const size_t size = FContent.size();
  while (FPos < size) {
    const char c = FContent[FPos];
    if (IsWhite(c)) {
      ++FPos;
    } else if (c == '%') {
      while (FPos < size && FContent[FPos] != '\r' && FContent[FPos] != '\n') ++FPos;
    } else {
      return;
    }
  }
}

bool TPDFContentTokenizer::Next(TBytesView& token) {
  SkipWhiteAndComments();
  const size_t size = FContent.size();
  if (FPos >= size) return false;
  const size_t start = FPos;
  FTokenStart = start;
  const char c = FContent[FPos];
  if (c == '(') {
    int depth = 0;
    while (FPos < size) {
      const char b = FContent[FPos++];
      if (b == '\\') {
        if (FPos < size) ++FPos;
      } else if (b == '(') {
        ++depth;
      } else if (b == ')' && --depth == 0) {
        break;
      }
    }
  } else if (c == '<' && FPos + 1 < size && FContent[FPos + 1] == '<') {
    const size_t end = FContent.find(">>", FPos + 2);
    FPos = end == TBytesView::npos ? size : end + 2;
  } else if (c == '<') {
    const size_t end = FContent.find('>', FPos + 1);
    FPos = end == TBytesView::npos ? size : end + 1;
  } else if (c == '\'' || c == '[' || c == ']') {
    ++FPos;
  } else {
    ++FPos;
    while (FPos < size && !EndsRun(FContent[FPos])) ++FPos;
  }
  token = FContent.substr(start, FPos - start);
  return true;
}

double ReadContentNumber(TBytesView token) {
  size_t i = 0;
  while (i < token.size() && token[i] == ' ') ++i;
  bool negative = false;
  while (i < token.size() && token[i] == '-') {
    negative = true;
    ++i;
  }
  double value = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') value = value * 10 + (token[i++] - '0');
  if (i < token.size() && token[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
      value += (token[i++] - '0') * scale;
      scale /= 10;
    }
  }
  if (!std::isfinite(value)) return 0;
  return negative ? -value : value;
}

TBytes ContentName(TBytesView token) {
  if (token.empty() || token[0] != '/') return TBytes(token);
  TBytes name;
  name.reserve(token.size() - 1);
  for (size_t i = 1; i < token.size(); ++i) {
    if (token[i] == '#' && i + 2 < token.size() && HexValue(token[i + 1]) >= 0 && HexValue(token[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(token[i + 1]) * 16 + HexValue(token[i + 2]));
      i += 2;
    } else {
      name += token[i];
    }
  }
  return name;
}

}  // namespace quarvel::render
