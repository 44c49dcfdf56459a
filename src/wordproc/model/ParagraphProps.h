#pragma once

#include <array>

#include <merivo/wordproc/model/Format.h>
#include <merivo/wordproc/model/Interned.h>
#include <merivo/wordproc/model/SharedXml.h>

namespace merivo::wordproc {

// What a paragraph carries besides its items: its properties, the formatting of its mark
// and the section properties its mark ends. Paragraphs with the same share one
// (TShared): the rows copied from a template row, the paragraphs of a file that look alike.
struct TParagraphProps {
  TSharedXml PropsXml;
  TCharFormat MarkFormat;
  TSharedXml SectionPropsXml;

  bool operator==(const TParagraphProps&) const = default;
};

// The three fragments (the one string each stands for) and the bold state.
std::array<char, 3 * sizeof(void*) + 1> KeyOf(const TParagraphProps& props);

template <>
TInternTable<TShared<TParagraphProps>::TData>& TShared<TParagraphProps>::Table();
template <>
const TParagraphProps& TShared<TParagraphProps>::Default();

}  // namespace merivo::wordproc
