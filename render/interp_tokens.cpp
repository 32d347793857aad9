// Content tokens and operand numbers.
#include "render/interp_tokens.h"

#include <cmath>

#include "pdf/syntax/parser.h"

namespace quarvel::render {

using pdf::TBytes;
using pdf::TBytesView;

namespace {

// Cuts content into tokens and reads numbers and names from them. Next skips white space and
// comments, picks a branch by the first byte and moves FPos past the token. Tokens are views into
// the content, so its bytes must outlive them. Strings and names keep their delimiters and
// escapes; ContentName decodes a name when it is needed.
bool EndsRun(char c) {
  return TPDFContentTokenizer::IsWhite(c) || c == '(' || c == '/' || c == '<' || c == '[' || c == ']';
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
    // For "(a(b)c)" the depth runs 1, 2, 1, 0, and the token ends at the last parenthesis.
    int depth = 0;
    while (FPos < size) {
      const char b = FContent[FPos++];
      if (b == '\\') {
        // The escaped byte is stepped over, so "\)" does not close the string.
        if (FPos < size) ++FPos;
      } else if (b == '(') {
        ++depth;
      } else if (b == ')' && --depth == 0) {
        break;
      }
    }
  } else if (c == '<' && FPos + 1 < size && FContent[FPos + 1] == '<') {
    const size_t end = FContent.find(">>", FPos + 2);
    // An unclosed dictionary takes the rest, and the next call then returns false.
    FPos = end == TBytesView::npos ? size : end + 2;
  } else if (c == '<') {
    const size_t end = FContent.find('>', FPos + 1);
    FPos = end == TBytesView::npos ? size : end + 1;
  } else if (c == '\'' || c == '[' || c == ']') {
    ++FPos;
  } else {
    // The first byte is taken unchecked: a name would otherwise end at its own slash, and a stray
    // ")" is still consumed.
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
    // For ".25" this adds 2 * 0.1 and then 5 * 0.01.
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
  // The slash goes before decoding, so a slash written as an escape remains part of the name.
  return pdf::DecodeNameEscapes(token.substr(1));
}

}  // namespace quarvel::render
