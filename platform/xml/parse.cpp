// Reading untrusted bytes into a Document. The parser never loads
// anything: no network (NONET), no DTD (a DOCTYPE stops the parse), so no
// entity can be declared, let alone expanded or fetched. Input size and
// element depth are bounded by the caller's limits, and the library's own
// caps on names and text stay on (no HUGE option).
#include <climits>

#include "platform/xml/library.h"
#include "platform/xml/xml.h"

namespace quarvel::xml {

using detail::Lib;

namespace {

// Parses bytes with libxml2 while watching its SAX events. Parse saves the library's own element
// handlers in a guard on its stack, puts counting ones in their place and lets them reach the
// guard through the context's _private field. Accepted element events are passed on to the saved
// handlers, which build the tree; a refusal stops the parse. Afterwards the tree is taken off the
// context and either freed, with a reason reported, or handed to a Document.
struct ParseGuard {
  int depth = 0;
  int maxDepth = 0;
  std::string refusal;
  startElementNsSAX2Func start = nullptr;
  endElementNsSAX2Func end = nullptr;
};

ParseGuard& GuardOf(void* ctx) {
  return *static_cast<ParseGuard*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

void Refuse(void* ctx, const char* reason) {
  ParseGuard& guard = GuardOf(ctx);
  // The first reason stands. The element handlers also test it, so an element event arriving after
  // the stop adds nothing to the tree.
  if (guard.refusal.empty()) guard.refusal = reason;
  Lib().xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  ParseGuard& guard = GuardOf(ctx);
  if (!guard.refusal.empty()) return;
  // The root counts as 1: with maxDepth 2, a child of the root is accepted, but a grandchild makes
  // depth 3 and is refused before its node is built. A maxDepth of 0 refuses even the root.
  if (++guard.depth > guard.maxDepth) {
    Refuse(ctx, "elements nested too deeply");
    return;
  }
  guard.start(ctx, localName, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
              attributes);
}

void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  ParseGuard& guard = GuardOf(ctx);
  if (!guard.refusal.empty()) return;
  --guard.depth;
  guard.end(ctx, localName, prefix, uri);
}

void OnDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Refuse(ctx, "document type declarations are not accepted");
}

void IgnoreError(void*, xmlError*) {}

constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

std::unique_ptr<Document> Document::Parse(std::string_view bytes, const ParseLimits& limits,
                                          std::string* error) {
  auto fail = [error](std::string reason) -> std::unique_ptr<Document> {
    if (error != nullptr) *error = std::move(reason);
    return nullptr;
  };
  if (bytes.empty()) return fail("no data");
  // The parser takes the length as an int, so INT_MAX caps it whatever the caller's limit.
  if (bytes.size() > limits.maxBytes || bytes.size() > size_t(INT_MAX)) {
    return fail("document larger than the limit");
  }
  std::string unavailable;
  if (detail::Library(&unavailable) == nullptr) return fail(unavailable);
  xmlParserCtxt* ctxt = Lib().xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (ctxt == nullptr) return fail("parser unavailable");
  Lib().xmlCtxtUseOptions(ctxt, kParseOptions);

  ParseGuard guard;
  guard.maxDepth = limits.maxDepth;
  // Saved before being replaced below; otherwise OnStartElement would end up calling itself.
  guard.start = ctxt->sax->startElementNs;
  guard.end = ctxt->sax->endElementNs;
  ctxt->_private = &guard;
  ctxt->sax->startElementNs = OnStartElement;
  ctxt->sax->endElementNs = OnEndElement;
  ctxt->sax->internalSubset = OnDocumentType;
  ctxt->sax->externalSubset = nullptr;
  ctxt->sax->serror = IgnoreError;

  Lib().xmlParseDocument(ctxt);
  xmlDoc* doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  std::string reason = guard.refusal;
  if (reason.empty() &&
      (!ctxt->wellFormed || doc == nullptr || Lib().xmlDocGetRootElement(doc) == nullptr)) {
    // The message belongs to the context, so it is copied before the context is freed.
    const xmlError* last = Lib().xmlCtxtGetLastError(ctxt);
    reason = last != nullptr && last->message != nullptr ? last->message : "not well-formed";
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  }
  Lib().xmlFreeParserCtxt(ctxt);
  if (!reason.empty()) {
    // A failed parse can leave a partial tree or none; xmlFreeDoc accepts null.
    Lib().xmlFreeDoc(doc);
    return fail(reason);
  }
  return std::unique_ptr<Document>(new Document(doc));
}

}  // namespace quarvel::xml
