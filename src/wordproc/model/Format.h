#pragma once

#include "wordproc/model/SharedXml.h"

namespace merivo::wordproc {

// Character formatting of a run of text. Bold is the state this layer reads and edits;
// PropsXml is the run's complete w:rPr element as the file gave it (empty when none),
// carried along untouched. Where the two disagree about bold, Bold wins: the writer
// sets or removes w:b (and w:bCs) in PropsXml to match it.
struct TCharFormat {
  bool Bold = false;
  TSharedXml PropsXml;

  bool operator==(const TCharFormat&) const = default;
};

}  // namespace merivo::wordproc
