#include <gtest/gtest.h>

#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include "../WordTestSupport.h"
#include "DocxTestSupport.h"
#include "FolderDocx.h"

namespace merivo::wordproc {
namespace {

using namespace test;

std::shared_ptr<TDocument> ReadBody(const std::string& body) {
  auto document = std::make_shared<TDocument>();
  ReadDocx(MakeDocx({{"word/document.xml", DocumentXml(body)}}), "in.docx", *document);
  return document;
}

std::string Paragraph(const std::string& content) {
  return "<w:p>" + content + "</w:p>";
}

std::string InRun(const std::string& content) {
  return "<w:r>" + content + "</w:r>";
}

std::string Text(const std::string& text) {
  return InRun("<w:t xml:space=\"preserve\">" + text + "</w:t>");
}

std::string FieldChar(const char* type) {
  return InRun(std::string("<w:fldChar w:fldCharType=\"") + type + "\"/>");
}

// A complex field: its code, then its result.
std::string Field(const std::string& code, const std::string& result) {
  return FieldChar("begin") + InRun("<w:instrText>" + code + "</w:instrText>") +
         FieldChar("separate") + Text(result) + FieldChar("end");
}

const std::string kDateField = Field(" DATE ", "24.12.2026");

std::string SavedXml(const TDocument& document) {
  return Parts(WriteDocx(document, "out.docx"))["word/document.xml"];
}

size_t Count(const std::string& xml, const std::string& what) {
  size_t count = 0;
  for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
    ++count;
  return count;
}

// Every item without width is one character of the story, reported as Word reports it,
// and written back as it was read.
TEST(CharacterItems, EachItemWithoutWidthIsOneCharacter) {
  struct Case {
    const char* Name;
    std::string Content;  // of one paragraph
    std::string Story;
  } cases[] = {
      {"page break", Text("a") + InRun("<w:br w:type=\"page\"/>") + Text("b"),
       "a\x0c"
       "b\r"},
      {"column break", InRun("<w:t>a</w:t><w:br w:type=\"column\"/><w:t>b</w:t>"),
       "a\x0e"
       "b\r"},
      {"line break that clears", InRun("<w:br w:clear=\"all\"/>"), "\v\r"},
      {"field", Text("on ") + kDateField,
       "on \x13"
       "24.12.2026\x15\r"},
      {"field without result",
       FieldChar("begin") + InRun("<w:instrText>PAGE</w:instrText>") + FieldChar("end"),
       "\x13\x15\r"},
      {"field in the code of a field",
       FieldChar("begin") + InRun("<w:instrText>IF </w:instrText>") + Field("PAGE", "1") +
           InRun("<w:instrText> = 1 one</w:instrText>") + FieldChar("separate") + Text("one") +
           FieldChar("end"),
       "\x13one\x15\r"},
      {"field in the result of a field",
       FieldChar("begin") + InRun("<w:instrText>A</w:instrText>") + FieldChar("separate") +
           Field("B", "b") + FieldChar("end"),
       "\x13\x13"
       "b\x15\x15\r"},
      {"simple field", "<w:fldSimple w:instr=\"DATE\">" + Text("today") + "</w:fldSimple>",
       "\x13today\x15\r"},
      {"notes",
       Text("a") + InRun("<w:footnoteReference w:id=\"2\"/>") +
           InRun("<w:endnoteReference w:id=\"3\"/>"),
       "a\x02\x02\r"},
      {"comment",
       "<w:commentRangeStart w:id=\"0\"/>" + Text("seen") + "<w:commentRangeEnd w:id=\"0\"/>" +
           InRun("<w:commentReference w:id=\"0\"/>"),
       "seen\x05\r"},
      {"symbol", InRun("<w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/>"), "\xEF\x83\xBC\r"},
      {"hyphens",
       Text("a") + InRun("<w:noBreakHyphen/>") + Text("b") + InRun("<w:softHyphen/>") + Text("c"),
       "a\u2011"
       "b\u00AD"
       "c\r"},
      // A code that runs into the next paragraph stays as it was read: marks.
      {"code over a paragraph end",
       FieldChar("begin") + InRun("<w:instrText>TOC</w:instrText>") + "</w:p><w:p>" +
           FieldChar("separate") + Text("toc") + FieldChar("end"),
       "\rtoc\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string body = Paragraph(c.Content);
    auto document = ReadBody(body);
    EXPECT_EQ(StoryText(document->Main()), c.Story);
    const std::string saved = SavedXml(*document);
    for (const char* element :
         {"<w:br", "<w:fldChar", "<w:instrText", "<w:fldSimple", "<w:footnoteReference",
          "<w:endnoteReference", "<w:comment", "<w:sym", "<w:noBreakHyphen", "<w:softHyphen"}) {
      EXPECT_EQ(Count(saved, element), Count(body, element)) << element;
    }
    TDocument back;
    ReadDocx(MakeDocx({{"word/document.xml", saved}}), "back.docx", back);
    EXPECT_EQ(StoryText(back.Main()), c.Story);
  }
}

struct TEdit {
  const char* Name;
  std::string Content;            // of one paragraph, after "A "
  int64_t Start, End;             // the range, counted in characters
  const char* Put;                // the text put over it, or nullptr to delete it
  std::string Story;              // after the edit
  std::vector<std::string> Gone;  // elements the saved file no longer holds
  std::vector<std::string> Kept;  // elements it still holds
};

// A delete or a put over a range takes the character items it covers with it, a field
// only with both its characters; the marks of a comment's range stay with their comment.
TEST(CharacterItems, DeleteAndPutRemoveWhatTheyCover) {
  const std::string breakRun = InRun("<w:br w:type=\"page\"/>");
  const TEdit edits[] = {
      {"page break",
       Text("gone") + breakRun + Text("too B"),
       2,
       10,
       nullptr,
       "A  B\r",
       {"w:type=\"page\""},
       {}},
      {"field",
       Text("x") + kDateField + Text("y B"),
       2,
       16,
       "z",
       "A z B\r",
       {"<w:fldChar", "<w:instrText", "DATE"},
       {}},
      {"note and comment",
       Text("n") + InRun("<w:footnoteReference w:id=\"2\"/>") +
           "<w:commentRangeStart w:id=\"0\"/>" + Text("c") + "<w:commentRangeEnd w:id=\"0\"/>" +
           InRun("<w:commentReference w:id=\"0\"/>") + Text(" B"),
       2,
       6,
       nullptr,
       "A  B\r",
       {"w:footnoteReference", "w:commentReference"},
       {"w:commentRangeStart", "w:commentRangeEnd"}},
      {"symbol and hyphens",
       InRun("<w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/><w:noBreakHyphen/><w:softHyphen/>") +
           Text(" B"),
       2,
       5,
       "",
       "A  B\r",
       {"w:sym", "Hyphen"},
       {}},
      // The range ends inside the result: the field's start stays, with its end.
      {"start of a field",
       Text("x") + kDateField,
       3,
       7,
       nullptr,
       "A x\x13"
       "12.2026\x15\r",
       {},
       {"w:fldCharType=\"begin\"", "w:fldCharType=\"end\"", "DATE"}},
  };
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(edit.Name);
    auto document = ReadBody(Paragraph(Text("A ") + edit.Content));
    testing::TModelWord word(document);
    word.Select(edit.Start, edit.End);
    if (edit.Put) {
      word.Selection().Put("Text", edit.Put);
    } else {
      word.Selection().Call("Delete", {1, 1});
    }
    EXPECT_EQ(word.Text(), edit.Story);
    const std::string saved = SavedXml(*document);
    for (const std::string& gone : edit.Gone)
      EXPECT_EQ(saved.find(gone), std::string::npos) << gone << " in " << saved;
    for (const std::string& kept : edit.Kept)
      EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in " << saved;
  }
}

// Putting back what was read of a range, with more around it as a tag kept as written
// is, leaves the character items in it where they were.
TEST(CharacterItems, TextPutBackKeepsThem) {
  for (const std::string& paragraphs :
       {Paragraph(Text("a b") + kDateField + Text(" c")),
        Paragraph(Text("a b") + kDateField) +
            Paragraph(InRun("<w:br w:type=\"page\"/>") + Text(" c"))}) {
    auto document = ReadBody(paragraphs);
    const std::string before = StoryText(document->Main());
    testing::TModelWord word(document);
    word.Select(2, 16);
    const std::string text = word.Selection().Get("Text").AsString();
    word.Selection().Put("Text", "<" + text + ">");
    EXPECT_EQ(word.Text(), before.substr(0, 2) + "<" + text + ">" + before.substr(16));
    const std::string saved = SavedXml(*document);
    EXPECT_EQ(Count(saved, "<w:fldChar"), 3u) << saved;
    EXPECT_EQ(Count(saved, "DATE"), 1u) << saved;
  }
}

// A break, a field or a reference never matches text; the hyphens match themselves.
TEST(CharacterItems, FindSeesThemAsCharactersThatMatchNoText) {
  auto document = ReadBody(Paragraph(Text("page") + InRun("<w:br w:type=\"page\"/>") +
                                     Text("break &lt;#Full") + InRun("<w:noBreakHyphen/>") +
                                     Text("Name&gt; ") + kDateField + Text(" end")));
  testing::TModelWord word(document);
  struct Case {
    std::string Text;
    int64_t Start, End;  // -1: not found
  } cases[] = {
      {"pagebreak", -1, -1},   {"page break", -1, -1}, {"break <#full\u2011name>", 5, 23},
      {"<#FullName>", -1, -1}, {"24.12", 25, 30},      {"2026 end", -1, -1},
      {"\x15 end", -1, -1},
  };
  for (const Case& c : cases) {
    word.Select(0, 0);
    const bool found =
        word.Selection()
            .Get("Find")
            .Call("Execute", {c.Text, false, false, false, false, false, true, 0, false, "", 0})
            .AsBoolean();
    EXPECT_EQ(found, c.Start >= 0) << c.Text;
    if (found) {
      EXPECT_EQ(word.Selection().Get("Start").AsInteger(), c.Start) << c.Text;
      EXPECT_EQ(word.Selection().Get("End").AsInteger(), c.End) << c.Text;
    }
  }
}

// Text that takes a note's or a comment's reference with it takes the note or the
// comment from the document, a comment with the marks of its range.
TEST(CharacterItems, RemovedReferencesTakeTheirNotesAndComments) {
  auto document = std::make_shared<TDocument>();
  ReadDocx(DocxOfFolder(StoriesFolder()), "stories.docx", *document);
  testing::TModelWord word(document);
  auto position = [&](const std::string& part) {
    const std::string text = word.Text();
    return static_cast<int64_t>(CharCount(text.substr(0, text.find(part))));
  };
  // "An endnote" and its reference; the comment's reference at the end of section 2.
  word.Select(position("An endnote"), position("See also") - 1);
  word.Selection().Call("Delete", {1, 1});
  word.Select(position("commented"), position("commented") + 10);
  word.Selection().Call("Delete", {1, 1});
  // "See also" and the footnote's reference after it, with a put.
  word.Select(position("See also"), position("See also") + 9);
  word.Selection().Put("Text", "See");
  EXPECT_NE(word.Text().find("\r\rSee\r"), std::string::npos);
  const auto parts = Parts(WriteDocx(*document, "out.docx"));
  EXPECT_EQ(Count(parts.at("word/comments.xml"), "<w:comment "), 0u);
  EXPECT_EQ(Count(parts.at("word/endnotes.xml"), "<w:endnote w:id=\"2\""), 0u);
  EXPECT_EQ(Count(parts.at("word/footnotes.xml"), "<w:footnote w:id=\"3\""), 0u);
  EXPECT_EQ(Count(parts.at("word/footnotes.xml"), "<w:footnote w:id=\"2\""), 1u);
  EXPECT_EQ(Count(parts.at("word/document.xml"), "commentRange"), 0u);
}

}  // namespace
}  // namespace merivo::wordproc
