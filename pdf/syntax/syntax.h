// The PDF syntax layer's public interface: objects and their factory, the
// parser, text strings, numbers, rectangles, stream filters, cross-reference
// reading and repair, and the security handler.
#pragma once

#include "pdf/syntax/array.h"
#include "pdf/syntax/byte_source.h"
#include "base/bytes.h"
#include "pdf/syntax/crypt.h"
#include "pdf/syntax/dictionary.h"
#include "pdf/syntax/filters.h"
#include "base/limits.h"
#include "pdf/syntax/number_format.h"
#include "pdf/syntax/object.h"
#include "pdf/syntax/parser.h"
#include "pdf/syntax/raw_analyser.h"
#include "pdf/syntax/rectangle.h"
#include "pdf/syntax/stream.h"
#include "pdf/syntax/string_tokens.h"
#include "pdf/syntax/structure.h"
#include "pdf/syntax/text_string.h"
#include "pdf/syntax/xref_reader.h"
