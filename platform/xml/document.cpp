// Documents: creation, the root element, XPath selection and the writer.
#include "platform/xml/library.h"
#include "platform/xml/xml.h"

namespace quarvel::xml {

using detail::Lib;
using detail::S;
using detail::X;

namespace {

// Errors of expressions we evaluate are reported by an empty result; the
// library must not print them.
void IgnoreError(void*, xmlError*) {}

// The returned element belongs to doc but is not linked into its tree, so the caller must place it
// there or free it. An empty uri leaves the element in no namespace and the prefix unused.
xmlNode* NewNamespacedElement(xmlDoc* doc, std::string_view uri, std::string_view prefix,
                              std::string_view localName) {
  xmlNode* node = Lib().xmlNewDocNode(doc, nullptr, X(std::string(localName)), nullptr);
  if (node != nullptr && !uri.empty()) {
    // xmlNewNs only declares the namespace on the element; xmlSetNs is what puts the element
    // itself into it.
    Lib().xmlSetNs(node, Lib().xmlNewNs(node, X(std::string(uri)), X(std::string(prefix))));
  }
  return node;
}

}  // namespace

// Loading the library comes first because every later method goes through Lib(), which does not
// check for a failed load. Only a load failure fills error; a failed xmlNewDoc returns null
// without a text.
std::unique_ptr<Document> Document::Create(std::string* error) {
  if (detail::Library(error) == nullptr) return nullptr;
  xmlDoc* doc = Lib().xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (doc == nullptr) return nullptr;
  return std::unique_ptr<Document>(new Document(doc));
}

// Frees all nodes linked into the tree, so a Node taken from this document must not be used
// afterwards.
Document::~Document() { Lib().xmlFreeDoc(FDoc); }

Node Document::GetRoot() const { return Node(Lib().xmlDocGetRootElement(FDoc)); }

// The new element is made before the old root is touched, so a failure leaves the document as it
// was.
Node Document::SetRoot(std::string_view uri, std::string_view prefix, std::string_view localName) {
  xmlNode* root = NewNamespacedElement(FDoc, uri, prefix, localName);
  if (root == nullptr) return Node();
  // The library hands back the replaced root unlinked, and it is freed here with its whole
  // subtree; Nodes pointing into it die with it.
  if (xmlNode* old = Lib().xmlDocSetRootElement(FDoc, root)) Lib().xmlFreeNode(old);
  return Node(root);
}

Node Document::WrapRoot(std::string_view uri, std::string_view prefix, std::string_view localName) {
  xmlNode* old = Lib().xmlDocGetRootElement(FDoc);
  if (old == nullptr) return SetRoot(uri, prefix, localName);
  xmlNode* root = NewNamespacedElement(FDoc, uri, prefix, localName);
  if (root == nullptr) return Node();
  // Replacing first gives the new root the old one's place among the document's children and
  // unlinks the old one, which can then move inside: <a/> wrapped in b becomes <b><a/></b>. The
  // old root is moved, not copied, so Nodes to it stay valid.
  Lib().xmlReplaceNode(old, root);
  Lib().xmlAddChild(root, old);
  return Node(root);
}

// Goes after the document's present children: before the root when called ahead of SetRoot, behind
// it when called later.
void Document::AppendProcessingInstruction(std::string_view target, std::string_view data) {
  xmlNode* pi = Lib().xmlNewDocPI(FDoc, X(std::string(target)), X(std::string(data)));
  // xmlDoc starts with the same fields as xmlNode, which lets it serve as the parent. A node that
  // could not be linked is still owned here.
  if (pi != nullptr && Lib().xmlAddChild(reinterpret_cast<xmlNode*>(FDoc), pi) == nullptr)
    Lib().xmlFreeNode(pi);
}

void Document::SetSelectionNamespace(std::string_view prefix, std::string_view uri) {
  for (auto& [p, u] : FSelectionNamespaces) {
    if (p == prefix) {
      u = uri;
      return;
    }
  }
  FSelectionNamespaces.emplace_back(prefix, uri);
}

// An invalid expression, one that yields no node set, such as count(//a), and one without matches
// all give an empty list.
std::vector<Node> Document::Select(std::string_view expr, Node context) const {
  std::vector<Node> nodes;
  xmlXPathContext* ctx = Lib().xmlXPathNewContext(FDoc);
  if (ctx == nullptr) return nodes;
  ctx->error = IgnoreError;
  for (const auto& [prefix, uri] : FSelectionNamespaces) {
    Lib().xmlXPathRegisterNs(ctx, X(prefix), X(uri));
  }
  // Relative paths start here: in <a><b/></a>, a/b finds b without a context, and plain b finds it
  // from a.
  ctx->node = context ? context.FNode : reinterpret_cast<xmlNode*>(FDoc);
  xmlXPathObject* result = Lib().xmlXPathEvalExpression(X(std::string(expr)), ctx);
  if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr) {
    xmlNodeSet* set = result->nodesetval;
    // Evaluation does not promise document order, and SelectFirst relies on it when it takes the
    // front.
    Lib().xmlXPathNodeSetSort(set);
    for (int i = 0; i < set->nodeNr; ++i) {
      // Namespace nodes are not tree nodes in the library; they are left out.
      if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) nodes.push_back(Node(set->nodeTab[i]));
    }
  }
  // Frees the set but not the tree nodes it points to, so the collected Nodes remain usable.
  Lib().xmlXPathFreeObject(result);
  Lib().xmlXPathFreeContext(ctx);
  return nodes;
}

Node Document::SelectFirst(std::string_view expr, Node context) const {
  std::vector<Node> nodes = Select(expr, context);
  return nodes.empty() ? Node() : nodes.front();
}

std::string Document::Write(const WriteOptions& options) const {
  xmlBuffer* buffer = Lib().xmlBufferCreate();
  if (buffer == nullptr) return {};
  int flags =
      (options.indent ? XML_SAVE_FORMAT : 0) | (options.xmlDeclaration ? 0 : XML_SAVE_NO_DECL);
  std::string text;
  if (xmlSaveCtxt* save = Lib().xmlSaveToBuffer(buffer, "UTF-8", flags)) {
    long written = Lib().xmlSaveDoc(save, FDoc);
    // Closing flushes the output into the buffer and frees the save context, so it must precede
    // the read and is tested first, to run even when xmlSaveDoc failed.
    if (Lib().xmlSaveClose(save) >= 0 && written >= 0) {
      text.assign(reinterpret_cast<const char*>(Lib().xmlBufferContent(buffer)),
                  static_cast<size_t>(Lib().xmlBufferLength(buffer)));
    }
  }
  Lib().xmlBufferFree(buffer);
  // The library ends every top-level node with a line break.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace quarvel::xml
