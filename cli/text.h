// Text helpers of quarvel's output: one-line values and page file names.
#pragma once

#include <cstddef>
#include <string>

namespace quarvel::cli {

// The value on one line: a backslash becomes "\\", CR, LF and tab "\r",
// "\n" and "\t", other control bytes "\xNN". Other bytes pass unchanged.
std::string EscapeLine(const std::string& utf8);

// Keeps the first maxChars characters (UTF-8 code points) and appends
// "…[+N chars]" for the N cut off; shorter text is returned unchanged.
std::string Shorten(const std::string& utf8, size_t maxChars);

// The file one page of a whole-document conversion goes to: every "%p" in
// the pattern becomes the page number; without one, the number goes before
// the extension of the last path component, or at the end without one.
std::string PageFileName(const std::string& pattern, int page);

}  // namespace quarvel::cli
