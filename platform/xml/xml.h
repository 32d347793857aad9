// Our XML object model: a document tree with namespace-aware element
// creation, XPath selection with declared prefixes, a guarded reader for
// untrusted bytes and an indenting writer. A thin layer over libxml2 whose
// types stay out of this header.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace quarvel::xml {

// The namespace bound to the prefix "xml" (xml:lang, xml:space).
inline constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

// Bounds on a document read from untrusted bytes: a larger input or deeper
// element nesting is refused before it becomes memory or work.
struct ParseLimits {
  size_t maxBytes = 0;
  int maxDepth = 0;
};

// Whether this process has loaded the XML library. On Linux it is opened
// at the first document made or parsed, so work that needs no XML never
// loads it.
bool LibraryLoaded();
// Why file would not do as the XML library: the loader's reason (the file
// cannot be opened, a function is missing); empty when it would do.
// Windows, which links the library in, always gives empty.
std::string ProbeLibrary(const char* file);

enum class NodeKind { nkElement, nkAttribute, nkText, nkOther };

// A borrowed handle to a node of a Document. It stays valid while the node
// is part of its document; an empty handle does nothing and reads as empty.
class Node {
 public:
  Node() = default;
  explicit operator bool() const { return FNode != nullptr; }
  bool operator==(const Node&) const = default;

  NodeKind GetKind() const;
  std::string GetLocalName() const;
  std::string GetNamespaceURI() const;
  // An element's text content (all descendant text), an attribute's value.
  std::string GetText() const;
  Node GetParent() const;

  // Element operations; on other kinds they do nothing and give an empty
  // handle.
  // Appends a child element in namespace uri (empty: no namespace). The
  // element uses a prefixed declaration of uri in scope, else declares
  // prefix for uri on itself.
  Node AppendElement(std::string_view uri, std::string_view prefix, std::string_view localName);
  void AppendText(std::string_view text);
  // Sets an attribute; a namespaced one uses a prefixed declaration in
  // scope (for kXMLNamespace always "xml"), else declares prefix for uri.
  void SetAttribute(std::string_view uri, std::string_view prefix, std::string_view localName,
                    std::string_view value);
  void DeclareNamespace(std::string_view prefix, std::string_view uri);
  // True when this element itself declares uri under some prefix
  // (xmlns:p="uri"); default namespace declarations do not count.
  bool DeclaresPrefixedNamespace(std::string_view uri) const;

  // Takes an element, attribute or text node out of the document and frees
  // it; every handle to it or inside it is dangling afterwards.
  void Remove();

 private:
  friend class Document;
  explicit Node(_xmlNode* node) : FNode(node) {}
  _xmlNode* FNode = nullptr;
};

struct WriteOptions {
  bool indent = true;
  bool xmlDeclaration = true;
};

class Document {
 public:
  // An empty document; nullptr when the library cannot make one (error,
  // when given, then says why: the XML library cannot be loaded).
  static std::unique_ptr<Document> Create(std::string* error = nullptr);
  // Reads bytes (UTF-8 unless a byte order mark or an encoding
  // declaration says otherwise). Never touches the network or the file
  // system: a document type declaration of any kind is refused, so no DTD
  // is loaded and no entity, internal or external, is ever defined or
  // expanded. Whitespace-only text between elements is dropped (the writer
  // indents anew). nullptr when the bytes are not a well-formed document
  // within limits, or when the XML library cannot be loaded; error (when
  // given) then says why.
  static std::unique_ptr<Document> Parse(std::string_view bytes, const ParseLimits& limits,
                                         std::string* error = nullptr);

  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  Node GetRoot() const;
  // Creates the root element after the top-level nodes already there;
  // an existing root is freed.
  Node SetRoot(std::string_view uri, std::string_view prefix, std::string_view localName);
  // Puts a new root element in the old root's place, holding the old root
  // as its only child. Without a root it is SetRoot.
  Node WrapRoot(std::string_view uri, std::string_view prefix, std::string_view localName);
  void AppendProcessingInstruction(std::string_view target, std::string_view data);

  // Binds prefix to uri for Select (a prefix bound again is rebound).
  void SetSelectionNamespace(std::string_view prefix, std::string_view uri);
  // Nodes of the XPath node-set that expr selects from context (the
  // document when context is empty), in document order. Empty when expr is
  // invalid or selects no node-set.
  std::vector<Node> Select(std::string_view expr, Node context = Node()) const;
  Node SelectFirst(std::string_view expr, Node context = Node()) const;

  // The tree as UTF-8 text; indentation is two spaces per level and the
  // text ends where the last top-level node ends. Empty on failure.
  std::string Write(const WriteOptions& options = {}) const;

 private:
  explicit Document(_xmlDoc* doc) : FDoc(doc) {}
  _xmlDoc* FDoc;
  std::vector<std::pair<std::string, std::string>> FSelectionNamespaces;
};

}  // namespace quarvel::xml
