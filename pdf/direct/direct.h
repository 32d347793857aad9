// Direct access: a PDF file read in place, without loading it as a
// document, for counting its pages and rewriting its document information.
// TSmartPDFFiles is what an engine wraps; the classes below it can be used
// on their own.
#pragma once

#include "pdf/direct/direct_document.h"
#include "pdf/direct/direct_files.h"
#include "pdf/direct/direct_info.h"
#include "pdf/direct/direct_link.h"
#include "pdf/direct/direct_reader.h"
#include "pdf/direct/direct_writer.h"
