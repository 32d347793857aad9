// Node handles: reading names and text, building elements and attributes.
#include "platform/xml/library.h"
#include "platform/xml/xml.h"

namespace quarvel::xml {

using detail::Lib;

namespace detail {

// Reads and edits libxml2 nodes through handles that hold a bare pointer, while the document's
// tree owns the nodes. Reads on an empty handle give empty values, and the building calls return
// early unless the node is an element. Where a namespace is given for a new element or attribute,
// one shared lookup reuses a prefixed declaration in scope before a new one is added to the
// element.
xmlNs* FindPrefixedNamespace(xmlNode* node, std::string_view uri) {
  if (uri == kXMLNamespace) {
    return Lib().xmlSearchNs(node->doc, node, reinterpret_cast<const xmlChar*>("xml"));
  }
  for (xmlNode* n = node; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
    for (xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next) {
      // Default declarations are skipped because an attribute without a prefix is in no namespace,
      // so a default could not serve SetAttribute.
      if (ns->prefix == nullptr || S(ns->href) != uri) continue;
      // A nearer element may rebind the prefix. With xmlns:p="A" outside and xmlns:p="B" inside, a
      // search for A from the inner element finds p, but p resolves to B there, so the match is
      // rejected.
      if (Lib().xmlSearchNs(node->doc, node, ns->prefix) == ns) return ns;
    }
  }
  return nullptr;
}

}  // namespace detail

using detail::S;
using detail::X;

namespace {

xmlAttr* AsAttribute(xmlNode* node) { return reinterpret_cast<xmlAttr*>(node); }

bool IsElement(xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

// The namespace for uri at element: one in scope, else prefix declared on
// the element itself.
xmlNs* NamespaceFor(xmlNode* element, std::string_view uri, std::string_view prefix) {
  if (uri.empty()) return nullptr;
  if (xmlNs* ns = detail::FindPrefixedNamespace(element, uri)) return ns;
  return Lib().xmlNewNs(element, X(std::string(uri)), X(std::string(prefix)));
}

}  // namespace

NodeKind Node::GetKind() const {
  if (FNode == nullptr) return NodeKind::nkOther;
  switch (FNode->type) {
    case XML_ELEMENT_NODE:
      return NodeKind::nkElement;
    case XML_ATTRIBUTE_NODE:
      return NodeKind::nkAttribute;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      return NodeKind::nkText;
    default:
      return NodeKind::nkOther;
  }
}

std::string Node::GetLocalName() const { return FNode ? S(FNode->name) : std::string(); }

std::string Node::GetNamespaceURI() const {
  if (FNode == nullptr) return {};
  xmlNs* ns = nullptr;
  if (FNode->type == XML_ELEMENT_NODE) ns = FNode->ns;
  if (FNode->type == XML_ATTRIBUTE_NODE) ns = AsAttribute(FNode)->ns;
  return ns ? S(ns->href) : std::string();
}

std::string Node::GetText() const {
  if (FNode == nullptr) return {};
  // Read through a buffer of ours, so that no text is freed by the
  // library's deallocator.
  xmlBuffer* buffer = Lib().xmlBufferCreate();
  if (buffer == nullptr) return {};
  std::string text;
  if (Lib().xmlNodeBufGetContent(buffer, FNode) == 0) {
    text.assign(reinterpret_cast<const char*>(Lib().xmlBufferContent(buffer)),
                static_cast<size_t>(Lib().xmlBufferLength(buffer)));
  }
  Lib().xmlBufferFree(buffer);
  return text;
}

Node Node::GetParent() const {
  // The root's parent is the document node, which is not an element, so walking up ends there with
  // an empty handle.
  if (FNode == nullptr || FNode->parent == nullptr || FNode->parent->type != XML_ELEMENT_NODE) {
    return Node();
  }
  return Node(FNode->parent);
}

Node Node::AppendElement(std::string_view uri, std::string_view prefix,
                         std::string_view localName) {
  if (!IsElement(FNode)) return Node();
  xmlNode* child = Lib().xmlNewDocNode(FNode->doc, nullptr, X(std::string(localName)), nullptr);
  if (child == nullptr) return Node();
  // Attached before the namespace is looked up: the search climbs parent links, and a detached
  // child would see no ancestor's declaration and declare the prefix again.
  Lib().xmlAddChild(FNode, child);
  Lib().xmlSetNs(child, NamespaceFor(child, uri, prefix));
  return Node(child);
}

void Node::AppendText(std::string_view text) {
  if (!IsElement(FNode) || text.empty()) return;
  xmlNode* node = Lib().xmlNewDocTextLen(FNode->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                   static_cast<int>(text.size()));
  // xmlAddChild may merge the text into a preceding text node and free the one passed in, so node
  // must not be touched after a successful add.
  if (node != nullptr && Lib().xmlAddChild(FNode, node) == nullptr) Lib().xmlFreeNode(node);
}

void Node::SetAttribute(std::string_view uri, std::string_view prefix, std::string_view localName,
                        std::string_view value) {
  if (!IsElement(FNode)) return;
  Lib().xmlSetNsProp(FNode, NamespaceFor(FNode, uri, prefix), X(std::string(localName)),
               X(std::string(value)));
}

void Node::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  if (!IsElement(FNode)) return;
  Lib().xmlNewNs(FNode, X(std::string(uri)), X(std::string(prefix)));
}

bool Node::DeclaresPrefixedNamespace(std::string_view uri) const {
  if (!IsElement(FNode)) return false;
  for (xmlNs* ns = FNode->nsDef; ns != nullptr; ns = ns->next) {
    if (ns->prefix != nullptr && S(ns->href) == uri) return true;
  }
  return false;
}

void Node::Remove() {
  if (FNode == nullptr) return;
  switch (FNode->type) {
    case XML_ATTRIBUTE_NODE:
      Lib().xmlRemoveProp(AsAttribute(FNode));
      break;
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      // xmlFreeNode does not detach, so freeing first would leave the parent and siblings pointing
      // at freed memory.
      Lib().xmlUnlinkNode(FNode);
      Lib().xmlFreeNode(FNode);
      break;
    default:
      return;
  }
  FNode = nullptr;
}

}  // namespace quarvel::xml
