/*
 * Parses HTML fragments into THtmlNode trees and compares their shape, attributes and depth, then
 * checks which addresses IsSafeLinkAddress accepts. Shape turns a tree into one line, so a whole
 * parse is compared as a string.
 */
#include <merivo/framework/Html.h>

#include <gtest/gtest.h>

#include <string>

namespace merivo {
namespace {

// The tree as text: elements as name[children], texts quoted.
std::string Shape(const THtmlNode& node) {
  if (node.IsText)
    return "'" + node.Text + "'";
  std::string out = node.Name + "[";
  for (size_t i = 0; i < node.Children.size(); ++i)
    out += (i ? " " : "") + Shape(node.Children[i]);
  return out + "]";
}

// Text that opens a fragment gets a p around it, while text after a list stays directly in body.
// Scripts vanish with their content, and an empty fragment still gives a body node.
TEST(Html, FragmentsReadAsBrowsersReadThem) {
  const struct {
    const char* html;
    const char* shape;
  } cases[] = {
      {"<p>Hello <b>bold</b> and <i>it</i></p><ul><li>one</li><li>two</li></ul>"
       "<p><a href=\"https://x.org/\">link</a></p><script>alert(1)</script>"
       "<p>5 &lt; 6 &amp; ok</p>",
       "body[p['Hello ' b['bold'] ' and ' i['it']] ul[li['one'] li['two']] p[a['link']] "
       "p['5 < 6 & ok']]"},
      // Unclosed elements close where browsers close them; comments and styles go.
      {"<P>one<p>two<!-- note --><style>p{}</style>", "body[p['one'] p['two']]"},
      {"text &amp; <B>more</B>", "body[p['text & ' b['more']]]"},
      {"a&nbsp;b &eacute; &#x41;", "body[p['a\u00A0b é A']]"},
      {"<table><tr><td>1</td><th>2</th></tr></table>", "body[table[tr[td['1'] th['2']]]]"},
      {"<ol><li>a<ol><li>b</li></ol></li></ol> tail<br>",
       "body[ol[li['a' ol[li['b']]]] ' tail' br[]]"},
      {"", "body[]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shape(ParseHtml(c.html)), c.shape) << c.html;
}

TEST(Html, AttributesAreFoundByTheirLowerCaseNames) {
  const THtmlNode body = ParseHtml("<A HREF='mailto:a@b.org?subject=x&amp;y' Title=t>m</A>");
  // The link is expected directly under body, with no p around it; at(0) throws if the body is
  // empty.
  const THtmlNode& a = body.Children.at(0);
  EXPECT_EQ(a.Name, "a");
  EXPECT_EQ(a.Attribute("href"), "mailto:a@b.org?subject=x&y");
  EXPECT_EQ(a.Attribute("title"), "t");
  EXPECT_EQ(a.Attribute("name"), "");
}

// Unclosed, the 5000 tags would nest 5000 levels; the limit bounds recursive walks such as Shape.
TEST(Html, DeepNestingIsCutOff) {
  std::string html;
  for (int i = 0; i < 5000; ++i)
    html += "<b>";
  html += "deep";
  const THtmlNode body = ParseHtml(html);
  int depth = 0;
  // Each step goes to the last child, so depth counts the levels below body, text included.
  for (const THtmlNode* node = &body; !node->Children.empty(); node = &node->Children.back())
    ++depth;
  EXPECT_LE(depth, kMaxHtmlDepth);
}

TEST(Html, OnlyWebAndMailAddressesAreSafeLinks) {
  for (const char* address : {"https://x.org/", "http://x.org", "HTTPS://X.ORG/a?b#c",
                              "mailto:a@b.org", " https://x.org "})
    EXPECT_TRUE(IsSafeLinkAddress(address)) << address;
  for (const char* address :
       {"javascript:alert(1)", "JavaScript:alert(1)", "file:///etc/passwd", "data:text/html,x",
        "relative/path", "/absolute", "//x.org", "https:", "https://", "https:///path",
        "mailto:", "vbscript:x", "https://x.org/\na", ""})
    EXPECT_FALSE(IsSafeLinkAddress(address)) << address;
}

}  // namespace
}  // namespace merivo
