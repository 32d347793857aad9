// The fonts layer: encodings, widths, CMaps and font records, read by the
// renderer (text showing) and by forms (field appearances). Glyph outlines
// and drawing stay with the renderer.
#pragma once

#include "pdf/fonts/font_record.h"
#include "pdf/fonts/glyph_source.h"
#include "pdf/fonts/word_pair_list.h"
