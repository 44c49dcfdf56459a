#pragma once

namespace merivo::wordproc {

// A paragraph's mark whose XML begins with one of these stands outside the paragraph:
// written before its w:p or after it (the start and the end of a block-level content
// control that encloses paragraphs).
inline constexpr const char* kBlockBefore = "<!--merivo:before-->";
inline constexpr const char* kBlockAfter = "<!--merivo:after-->";

}  // namespace merivo::wordproc
