#pragma once

#include <merivo/wordproc/model/SharedXml.h>

namespace merivo::wordproc {

// Character formatting of a run of text. Bold is the state this layer reads and edits;
// PropsXml is the run's complete w:rPr element as the file gave it (empty when none),
// carried along untouched. Where the two disagree about bold, Bold wins: the writer
// sets or removes w:b (and w:bCs) in PropsXml to match it.
struct TCharFormat {
  TCharFormat() = default;
  TCharFormat(bool bold, TSharedXml propsXml) : PropsXml(std::move(propsXml)), Bold(bold) {}

  // Bold last: an item holding the format puts its kind in the bytes after it.
  TSharedXml PropsXml;
  bool Bold = false;

  bool operator==(const TCharFormat&) const = default;
};

}  // namespace merivo::wordproc
