#pragma once

#include <vector>

#include <merivo/host/OleVariant.h>

namespace merivo {

// The document's properties that take custom values and field tags: the title, subject,
// keywords and comments, then each custom text property, as automation objects whose
// Value is read and put.
std::vector<OleVariant> TextProperties(const OleVariant& wordDoc);

}  // namespace merivo
