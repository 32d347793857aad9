// Text helpers of the form code: names as text, and the comparison and
// line splitting that choice values use.
#pragma once

#include <vector>

#include "base/bytes.h"
#include "pdf/syntax/text_string.h"  // WideToUtf8 for new names

namespace quarvel::pdf {

// A name's bytes as text: UTF-8 when they are valid UTF-8 (plain ASCII
// included), else each byte through the single-byte PDF text encoding.
TWideText NameToText(TBytesView name);

// Equal when equal after simple case folding (Latin, Greek, Cyrillic).
bool SameTextIgnoringCase(TWideView a, TWideView b);

// The lines of text, split at CR, LF and CR LF.
std::vector<TWideText> SplitLines(TWideView text);

}  // namespace quarvel::pdf
