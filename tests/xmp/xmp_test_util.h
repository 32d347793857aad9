// Reading a written packet back as a tree, to check its content rather
// than its layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/document/xmp.h"
#include "pdf/document/xmp_schema.h"
#include "platform/xml/xml.h"

namespace quarvel::pdf::testing {

inline constexpr std::string_view kDescriptions = "/x:xmpmeta/rdf:RDF/rdf:Description";

inline std::unique_ptr<xml::Document> ParsePacket(const TBytes& packet) {
  auto doc = xml::Document::Parse(packet, {size_t(1) << 24, 64});
  if (doc) {
    for (const auto& ns : xmp::kSelectionNamespaces) doc->SetSelectionNamespace(ns.prefix, ns.uri);
    doc->SetSelectionNamespace("foo", "http://example.com/foo/");
  }
  return doc;
}

// The text of every node path selects.
inline std::vector<std::string> Texts(const xml::Document& doc, std::string_view path) {
  std::vector<std::string> texts;
  for (const xml::Node& node : doc.Select(path)) texts.push_back(node.GetText());
  return texts;
}

inline std::vector<std::string> LocalNames(const std::vector<xml::Node>& nodes) {
  std::vector<std::string> names;
  for (const xml::Node& node : nodes) names.push_back(node.GetLocalName());
  return names;
}

}  // namespace quarvel::pdf::testing
