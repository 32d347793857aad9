/*
 * Breaks text into lines, draws them downwards and searches for a size at which they fit a box.
 * Widths and heights come from the painter's selected font, so SelectFont has to precede wrapping
 * and drawing, while the size search selects the font itself for each try. Wrapping is greedy: a
 * word joins the current line if it still fits, otherwise the line is closed.
 */
#include "pdf/forms/appearance_text.h"

#include <cmath>

#include "pdf/forms/document_font.h"

namespace quarvel::pdf {

double LineHeight(const TPDFPainter& painter) {
  const double height = painter.TextHeight();
  return height > 0 && std::isfinite(height) ? height : painter.TextSize();
}

namespace {

// Wraps one paragraph (no CR inside).
void WrapParagraph(const TPDFPainter& painter, std::u16string_view text, double width,
                   std::vector<std::u16string>& lines) {
  std::u16string line;
  double lineWidth = 0;
  // Remembers the count so that the end can tell whether this paragraph produced a line.
  const size_t before = lines.size();
  size_t i = 0;
  while (i < text.size()) {
    // The next word with the spaces before it.
    size_t end = i;
    while (end < text.size() && text[end] == u' ') ++end;
    while (end < text.size() && text[end] != u' ') ++end;
    const std::u16string_view word = text.substr(i, end - i);
    const double wordWidth = painter.WideTextWidth(word);
    // An empty line accepts any word, so the loop moves forward even when the width is zero or
    // negative.
    if (line.empty() || lineWidth + wordWidth <= width) {
      if (line.empty() && wordWidth > width) {
        // A word wider than the line goes in pieces, each as many
        // characters as fit (at least one).
        size_t k = 0;
        // With width 10 and characters 4 wide, "abcde" gives the finished lines "ab" and "cd",
        // while "e" stays as the open line of width 4, ready for the next word.
        while (k < word.size()) {
          size_t n = 1;
          double w = painter.WideTextWidth(word.substr(k, 1));
          while (k + n < word.size()) {
            const double next = painter.WideTextWidth(word.substr(k + n, 1));
            if (w + next > width) break;
            w += next;
            ++n;
          }
          if (k + n < word.size()) {
            lines.emplace_back(word.substr(k, n));
          } else {
            line.assign(word.substr(k, n));
            lineWidth = w;
          }
          k += n;
        }
      } else {
        line += word;
        lineWidth += wordWidth;
      }
      i = end;
      continue;
    }
    // The position stays before the word that did not fit, so the next pass measures it again
    // without its leading spaces.
    lines.push_back(std::move(line));
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    line.clear();
    lineWidth = 0;
    // The spaces that broke the line are dropped.
    while (i < text.size() && text[i] == u' ') ++i;
  }
  // An empty paragraph is one empty line; spaces after a break add none.
  if (!line.empty() || lines.size() == before) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::u16string> WrapText(const TPDFPainter& painter, std::u16string_view text,
                                     double width) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // Runs once more after the last CR, so text ending in CR gets a final empty line and empty text
  // gives one empty line.
  while (true) {
    const size_t cr = text.find(u'\r', start);
    WrapParagraph(painter, text.substr(start, cr == text.npos ? text.npos : cr - start), width,
                  lines);
    if (cr == text.npos) break;
    start = cr + 1;
  }
  return lines;
}

void DrawLines(TPDFPainter& painter, const std::vector<std::u16string>& lines, double x,
               double firstBaseline, double minBaseline) {
  const double step = LineHeight(painter);
  double y = firstBaseline;
  for (const std::u16string& line : lines) {
    // Baselines only go down, so the first one too low ends the loop.
    if (y < minBaseline) break;
    // An empty line draws nothing but still takes its height.
    if (!line.empty()) painter.DrawWideText(x, y, line);
    y -= step;
  }
}

double FitWrappedSize(TPDFPainter& painter, const TPDFFont* font, std::u16string_view text,
                      double width, double height, double maxSize, double minSize) {
  // The painter is left at the last size tried. On a fit that is the returned size; minSize itself
  // is returned without being tried, so the caller has to select it before drawing.
  for (double size = maxSize; size > minSize; size -= 0.5) {
    painter.SelectFont(font, size);
    const double needed = static_cast<double>(WrapText(painter, text, width).size()) *
                          LineHeight(painter);
    if (needed <= height) return size;
  }
  return minSize;
}

}  // namespace quarvel::pdf
