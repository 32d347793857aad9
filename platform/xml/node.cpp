// Node handles: reading names and text, building elements and attributes.
#include <libxml/tree.h>

#include "platform/xml/library.h"
#include "platform/xml/xml.h"

namespace quarvel::xml {

namespace detail {

// Reads and edits a libxml2 tree through handles that hold one raw pointer and own nothing; a null
// or unsuitable node gives an empty result or no change. New elements and attributes share one
// namespace lookup, which walks outward from the node and reuses a prefixed declaration before a
// new one is made. Remove frees an element with its whole subtree, so copies of the handle and
// handles into that subtree must not be used afterwards.
xmlNs* FindPrefixedNamespace(xmlNode* node, std::string_view uri) {
  // The xml prefix is bound implicitly, so the walk over declarations below would not find it.
  if (uri == kXMLNamespace) {
    return xmlSearchNs(node->doc, node, reinterpret_cast<const xmlChar*>("xml"));
  }
  for (xmlNode* n = node; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
    for (xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next) {
      // Default declarations are skipped: an attribute cannot take its namespace from one.
      if (ns->prefix == nullptr || S(ns->href) != uri) continue;
      // If p means urn:a on the root and urn:b on a child, asking for urn:a at the child meets the
      // root's p, but xmlSearchNs returns the child's, so it is passed over.
      if (xmlSearchNs(node->doc, node, ns->prefix) == ns) return ns;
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
  return xmlNewNs(element, X(std::string(uri)), X(std::string(prefix)));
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
  // Gathers the text of descendants too, so "x" followed by an element holding "y" gives "xy"; the
  // returned string is a fresh allocation that must go to xmlFree.
  xmlChar* content = xmlNodeGetContent(FNode);
  std::string text = S(content);
  xmlFree(content);
  return text;
}

Node Node::GetParent() const {
  if (FNode == nullptr || FNode->parent == nullptr || FNode->parent->type != XML_ELEMENT_NODE) {
    return Node();
  }
  return Node(FNode->parent);
}

Node Node::AppendElement(std::string_view uri, std::string_view prefix,
                         std::string_view localName) {
  if (!IsElement(FNode)) return Node();
  xmlNode* child = xmlNewDocNode(FNode->doc, nullptr, X(std::string(localName)), nullptr);
  if (child == nullptr) return Node();
  xmlAddChild(FNode, child);
  // Set after the child is attached, since the lookup climbs parent links; a detached child would
  // miss its ancestors' declarations and repeat them.
  xmlSetNs(child, NamespaceFor(child, uri, prefix));
  return Node(child);
}

void Node::AppendText(std::string_view text) {
  if (!IsElement(FNode) || text.empty()) return;
  xmlNode* node = xmlNewDocTextLen(FNode->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                   static_cast<int>(text.size()));
  // Adding after an existing text node merges the two and frees the new one, so node must not be
  // touched after success.
  if (node != nullptr && xmlAddChild(FNode, node) == nullptr) xmlFreeNode(node);
}

void Node::SetAttribute(std::string_view uri, std::string_view prefix, std::string_view localName,
                        std::string_view value) {
  if (!IsElement(FNode)) return;
  xmlSetNsProp(FNode, NamespaceFor(FNode, uri, prefix), X(std::string(localName)),
               X(std::string(value)));
}

void Node::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  if (!IsElement(FNode)) return;
  xmlNewNs(FNode, X(std::string(uri)), X(std::string(prefix)));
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
      xmlRemoveProp(AsAttribute(FNode));
      break;
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      // Unlinking first keeps the parent and siblings from pointing at freed memory.
      xmlUnlinkNode(FNode);
      xmlFreeNode(FNode);
      break;
    default:
      return;
  }
  FNode = nullptr;
}

}  // namespace quarvel::xml
