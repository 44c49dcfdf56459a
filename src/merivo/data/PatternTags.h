#pragma once

#include <functional>
#include <optional>
#include <string>

namespace merivo {

// What stands between the opening and the postfix of a tag with a pattern: the name
// before the first colon and the pattern after it.
struct TPatternTag {
  std::string Name;
  std::string Pattern;
};

// The name and pattern of a tag's inner text ("PRICE:#,##0.00"); nullopt without a colon.
std::optional<TPatternTag> SplitPatternTag(const std::string& inner);

// Whether a name before a colon is one of the keywords "table", "image", "each", "end",
// "link", "html", "md" and "qr" (letter case ignored), whose tags are no names with a
// pattern.
bool IsTagKeyword(const std::string& name);

// Whether a name before a colon in a template cell is one of the keywords "link", "html",
// "md" and "qr", whose cells make more than text of the field after the colon.
bool IsCellKeyword(const std::string& name);

// Gives the value of a tag from its inner text, or nullopt to leave the tag as written.
using TTagFill = std::function<std::optional<std::string>(const std::string& inner)>;

// Every tag of a text that begins with opening (letter case ignored) and ends at the next
// postfix, filled: the tags fill gives a value for are replaced by it, trimmed.
std::string FillTagsInText(const std::string& text, const std::string& opening,
                           const std::string& postfix, const TTagFill& fill);

}  // namespace merivo
