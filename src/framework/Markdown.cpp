/*
 * Converts CommonMark text to HTML with cmark and hands the result over as a std::string.
 */
#include <merivo/framework/Markdown.h>

#include <cmark.h>

#include <cstdlib>
#include <memory>

#include <merivo/framework/SysUtils.h>

namespace merivo {

std::string MarkdownToHtml(const std::string& markdown) {
  // The C string belongs to the caller, and free releases it once the returned copy is made.
  std::unique_ptr<char, void (*)(void*)> html(
      cmark_markdown_to_html(markdown.data(), markdown.size(),
                             CMARK_OPT_DEFAULT | CMARK_OPT_VALIDATE_UTF8),
      std::free);
  if (!html)
    throw Exception("cannot convert Markdown to HTML: out of memory");
  return html.get();
}

}  // namespace merivo
