// Direct access: a PDF file read in place, without loading it as a
// document, for counting its pages and rewriting its document information.
// TSmartPDFFiles is what an engine wraps; the classes below it can be used
// on their own.
#pragma once

#include "pdf/document/smart_document.h"
#include "pdf/document/smart_files.h"
#include "pdf/document/smart_info.h"
#include "pdf/document/smart_link.h"
#include "pdf/document/smart_reader.h"
#include "pdf/document/smart_writer.h"
