#include "wordproc/model/Document.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace merivo::wordproc {

namespace {

// The first element of the given local name (any namespace prefix) in xml, as the text
// of its start tag.
std::string_view StartTag(std::string_view xml, std::string_view localName) {
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    size_t nameEnd = at + 1;
    while (nameEnd < xml.size() && xml[nameEnd] != ' ' && xml[nameEnd] != '/' &&
           xml[nameEnd] != '>' && xml[nameEnd] != '\t' && xml[nameEnd] != '\n' &&
           xml[nameEnd] != '\r') {
      ++nameEnd;
    }
    std::string_view name = xml.substr(at + 1, nameEnd - at - 1);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    if (name == localName) {
      const size_t end = xml.find('>', nameEnd);
      return xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    }
  }
  return {};
}

// The integer value of an attribute of the given local name in a start tag.
std::optional<int64_t> IntAttribute(std::string_view tag, std::string_view localName) {
  for (size_t eq = tag.find('='); eq != std::string_view::npos; eq = tag.find('=', eq + 1)) {
    size_t nameStart = eq;
    while (nameStart > 0 && tag[nameStart - 1] != ' ' && tag[nameStart - 1] != '\t' &&
           tag[nameStart - 1] != '\n' && tag[nameStart - 1] != '\r') {
      --nameStart;
    }
    std::string_view name = tag.substr(nameStart, eq - nameStart);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    if (name != localName || eq + 1 >= tag.size())
      continue;
    const char quote = tag[eq + 1];
    const size_t close = tag.find(quote, eq + 2);
    if (close == std::string_view::npos)
      return std::nullopt;
    const std::string_view value = tag.substr(eq + 2, close - eq - 2);
    int64_t result = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
    if (ec != std::errc() || ptr != value.data() + value.size())
      return std::nullopt;
    return result;
  }
  return std::nullopt;
}

void CollectShapes(const TBlockContainer& container, std::vector<TShape*>& shapes) {
  for (const auto& block : container.Blocks()) {
    if (const TParagraph* paragraph = block->AsParagraph()) {
      for (const auto& item : paragraph->Items()) {
        if (item.Shape)
          shapes.push_back(item.Shape.get());
      }
    } else {
      for (const auto& row : block->AsTable()->Rows()) {
        for (const auto& cell : row->Cells())
          CollectShapes(*cell, shapes);
      }
    }
  }
}

void NormalizeContainer(TBlockContainer& container) {
  for (TBlock* next = container.First(); next;) {
    TBlock& block = *next;
    next = block.Next();
    if (TParagraph* paragraph = block.AsParagraph()) {
      for (const auto& item : paragraph->Items()) {
        if (item.Shape)
          NormalizeContainer(item.Shape->Story());
      }
      continue;
    }
    TTable& table = *block.AsTable();
    for (TRow* nextRow = table.FirstRow(); nextRow;) {
      TRow& row = *nextRow;
      nextRow = row.Next();
      for (const auto& cell : row.Cells())
        NormalizeContainer(*cell);
      if (row.Cells().empty())
        table.RemoveRow(row);
    }
    if (table.Rows().empty())
      container.Remove(table);
  }
  container.EnsureTrailingParagraph();
}

// Page width and margins of a new document: A4 with 2.5 cm left and right margins.
constexpr int64_t kDefaultPageWidth = 11906;
constexpr int64_t kDefaultMargin = 1417;

}  // namespace

TDocument::TDocument() : FMain(std::make_shared<TStory>(this)) {}

TDocument::~TDocument() {
  FMain->FDocument = nullptr;
}

const std::vector<TShape*>& TDocument::Shapes() const {
  if (!FShapesValid) {
    FShapes.clear();
    CollectShapes(*FMain, FShapes);
    FShapesValid = true;
  }
  return FShapes;
}

int64_t TDocument::TextWidthTwips() const {
  const std::string_view pgSz = StartTag(FSectionPropsXml, "pgSz");
  const std::string_view pgMar = StartTag(FSectionPropsXml, "pgMar");
  const int64_t width = IntAttribute(pgSz, "w").value_or(kDefaultPageWidth);
  const int64_t left = IntAttribute(pgMar, "left").value_or(kDefaultMargin);
  const int64_t right = IntAttribute(pgMar, "right").value_or(kDefaultMargin);
  const int64_t text = width - left - right;
  return text > 0 ? text : kDefaultPageWidth - 2 * kDefaultMargin;
}

void TDocument::Normalize() {
  NormalizeContainer(*FMain);
  FShapesValid = false;
}

}  // namespace merivo::wordproc
