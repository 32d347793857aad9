// The libxml2 functions the XML layer calls, as a table of pointers. On
// Linux the library is opened at the first document made or parsed, so a
// process that never touches XML never loads it (nor the libraries it
// pulls in); on Windows it is linked in and the table holds the functions'
// addresses. The library's headers give the types and prototypes.
#pragma once

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::xml::detail {

#define QUARVEL_XML_FUNCTIONS(F)                                                              \
  F(xmlInitParser) F(xmlNewDoc) F(xmlFreeDoc) F(xmlDocGetRootElement) F(xmlDocSetRootElement) \
  F(xmlNewDocNode) F(xmlNewDocPI) F(xmlNewDocTextLen) F(xmlNewNs) F(xmlSetNs) F(xmlSearchNs)  \
  F(xmlSetNsProp) F(xmlRemoveProp) F(xmlAddChild) F(xmlReplaceNode) F(xmlUnlinkNode)          \
  F(xmlFreeNode) F(xmlNodeBufGetContent) F(xmlBufferCreate) F(xmlBufferContent)               \
  F(xmlBufferLength) F(xmlBufferFree) F(xmlSaveToBuffer) F(xmlSaveDoc) F(xmlSaveClose)        \
  F(xmlXPathNewContext) F(xmlXPathFreeContext) F(xmlXPathRegisterNs)                          \
  F(xmlXPathEvalExpression) F(xmlXPathNodeSetSort) F(xmlXPathFreeObject)                      \
  F(xmlCreateMemoryParserCtxt) F(xmlCtxtUseOptions) F(xmlParseDocument) F(xmlStopParser)     \
  F(xmlCtxtGetLastError) F(xmlFreeParserCtxt)

struct Functions {
  QUARVEL_XML_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadFunctions(const char* file, Functions& table, std::string& error);

// The process's table, loaded and the parser initialised on the first
// call; nullptr when the library cannot be loaded, error (when given) then
// says why. Thread-safe.
const Functions* Library(std::string* error = nullptr);

// The table of a process that made a document; only valid after Library()
// succeeded once.
const Functions& Lib();

}  // namespace quarvel::xml::detail
