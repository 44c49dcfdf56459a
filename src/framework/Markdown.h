#pragma once

#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// The HTML of a CommonMark text, through cmark in its safe form: raw HTML in the text is
// left out, and so are link and image addresses of the schemes javascript:, vbscript:,
// file: and data:. Invalid UTF-8 is replaced.
MERIVO_EXPORT std::string MarkdownToHtml(const std::string& markdown);

}  // namespace merivo
