#pragma once

#include <merivo/wordproc/model/Counted.h>

namespace merivo::wordproc {

// A pointer sharing the ownership of a node (a story, block, row or cell), counted in the
// node: a pointer to any node can be made into an owning one.
template <class T>
using TNodePtr = TCountedPtr<T>;

}  // namespace merivo::wordproc
