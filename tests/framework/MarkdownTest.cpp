/*
 * Compares MarkdownToHtml output with exact strings, line breaks included; empty input gives empty
 * output.
 */
#include <merivo/framework/Markdown.h>

#include <gtest/gtest.h>

namespace merivo {
namespace {

TEST(Markdown, CommonMarkBecomesHtml) {
  EXPECT_EQ(MarkdownToHtml("# Title\n\nSome **bold** text.\n\n- one\n- two\n"),
            "<h1>Title</h1>\n<p>Some <strong>bold</strong> text.</p>\n<ul>\n<li>one</li>\n"
            "<li>two</li>\n</ul>\n");
  EXPECT_EQ(MarkdownToHtml("[x](https://x.org/) 5 < 6"),
            "<p><a href=\"https://x.org/\">x</a> 5 &lt; 6</p>\n");
  EXPECT_EQ(MarkdownToHtml(""), "");
}

// A raw HTML block is replaced by a comment, and a link with a refused address keeps its text but
// gets an empty href.
TEST(Markdown, RawHtmlAndUnsafeAddressesAreLeftOut) {
  EXPECT_EQ(MarkdownToHtml("<script>alert(1)</script>\n\nok"),
            "<!-- raw HTML omitted -->\n<p>ok</p>\n");
  EXPECT_EQ(MarkdownToHtml("[x](javascript:alert(1))"), "<p><a href=\"\">x</a></p>\n");
}

}  // namespace
}  // namespace merivo
