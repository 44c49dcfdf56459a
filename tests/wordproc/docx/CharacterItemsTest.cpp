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

// The document of every story.
std::shared_ptr<TDocument> StoriesDocument() {
  auto document = std::make_shared<TDocument>();
  ReadDocx(DocxOfFolder(StoriesFolder()), "stories.docx", *document);
  return document;
}

// Where a text first stands in the main story.
int64_t PositionOf(const testing::TModelWord& word, const std::string& part) {
  const std::string text = word.Text();
  return static_cast<int64_t>(CharCount(text.substr(0, text.find(part))));
}

// Text that takes a note's or a comment's reference with it takes the note or the
// comment from the document, a comment with the marks of its range.
TEST(CharacterItems, RemovedReferencesTakeTheirNotesAndComments) {
  const auto document = StoriesDocument();
  testing::TModelWord word(document);
  auto position = [&](const std::string& part) { return PositionOf(word, part); };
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

// HYPERLINK fields are hyperlinks as Word counts them: their address and sub-address read
// from an instruction in one or several runs, written anew as one, the other switches kept;
// a field whose code holds another field, and other fields, are none.
TEST(CharacterItems, HyperlinkFieldsAreHyperlinks) {
  const std::string split = FieldChar("begin") + InRun("<w:instrText> HYPERLINK \"</w:instrText>") +
                            InRun("<w:instrText>http://a.example/?a=1&amp;b=2</w:instrText>") +
                            InRun("<w:instrText>\" \\o \"tip\" \\l \"part\" </w:instrText>") +
                            FieldChar("separate") + Text("split") + FieldChar("end");
  const std::string simple =
      "<w:fldSimple w:instr=\" HYPERLINK &quot;C:\\\\docs\\\\a.doc&quot; \\n \">" + Text("simple") +
      "</w:fldSimple>";
  const std::string nested = FieldChar("begin") +
                             InRun("<w:instrText> HYPERLINK \"</w:instrText>") + kDateField +
                             InRun("<w:instrText>\" </w:instrText>") + FieldChar("separate") +
                             Text("nested") + FieldChar("end");
  auto document = ReadBody(Paragraph(Text("A ") + split + Text(" B ") + simple) +
                           Paragraph(kDateField + nested));
  testing::TModelWord word(document);
  const OleVariant links = word.Doc.Get("Hyperlinks");
  ASSERT_EQ(links.Get("Count").AsInteger(), 2);
  const OleVariant first = links.Call("Item", {1});
  EXPECT_EQ(first.Get("Address").AsString(), "http://a.example/?a=1&b=2");
  EXPECT_EQ(first.Get("SubAddress").AsString(), "part");
  EXPECT_EQ(first.Get("TextToDisplay").AsString(), "split");
  EXPECT_EQ(first.Get("Range").Get("Text").AsString(), "split");
  EXPECT_EQ(links.Call("Item", {2}).Get("Address").AsString(), "C:\\docs\\a.doc");

  first.Put("SubAddress", "");
  first.Put("Address", "https://b.example/\"q\"");
  EXPECT_EQ(first.Get("Address").AsString(), "https://b.example/\"q\"");
  links.Call("Item", {2}).Call("Delete");
  EXPECT_EQ(links.Get("Count").AsInteger(), 1);
  EXPECT_NE(word.Text().find("A \x13split\x15 B simple\r"), std::string::npos) << word.Text();
  const std::string xml = SavedXml(*document);
  EXPECT_NE(xml.find("<w:instrText xml:space=\"preserve\"> HYPERLINK "
                     "&quot;https://b.example/\\&quot;q\\&quot;&quot; \\o &quot;tip&quot; "
                     "</w:instrText></w:r><w:r><w:instrText/></w:r><w:r><w:instrText/>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(Count(xml, "fldSimple"), 0u);
  EXPECT_EQ(
      Count(xml, "<w:t xml:space=\"preserve\">simple</w:t>") + Count(xml, "<w:t>simple</w:t>"), 1u);
}

// A copy pasted into its own document takes notes of its own, copies of those its references
// name, as in Word; so deleting the original leaves the copy's notes, and the bookmarks stay
// where they were copied from.
TEST(CharacterItems, PastedCopiesTakeNotesOfTheirOwn) {
  const auto document = StoriesDocument();
  testing::TModelWord word(document);
  auto position = [&](const std::string& part) { return PositionOf(word, part); };
  auto paragraphAt = [&](int64_t at) {
    word.Select(at, at);
    return word.Selection().Get("Range").Get("Paragraphs").Call("Item", {1}).Get("Range");
  };
  const OleVariant footnotes = word.Doc.Get("Footnotes");
  const OleVariant comments = word.Doc.Get("Comments");
  const int64_t footnotesBefore = footnotes.Get("Count").AsInteger();
  // Copy and Paste of the paragraph with a footnote's reference, at the document's start.
  paragraphAt(position("See also")).Call("Select");
  word.Selection().Call("Copy");
  word.Select(0, 0);
  word.Selection().Call("Paste");
  EXPECT_EQ(footnotes.Get("Count").AsInteger(), footnotesBefore + 1);
  const OleVariant pasted = paragraphAt(0).Get("Footnotes");
  ASSERT_EQ(pasted.Get("Count").AsInteger(), 1);
  EXPECT_NE(pasted.Call("Item", {1}).Get("Range").Get("Text").AsString().find("Second"),
            std::string::npos)
      << pasted.Call("Item", {1}).Get("Range").Get("Text").AsString();
  // FormattedText of the commented paragraph: a new comment, its range marks with its id.
  const OleVariant commented = paragraphAt(position("commented"));
  const OleVariant start = word.Doc.Get("Content").Get("Duplicate");
  start.Call("SetRange", {0, 0});
  start.Put("FormattedText", commented);
  EXPECT_EQ(comments.Get("Count").AsInteger(), 2);
  // The originals go, with their notes; the copies keep theirs.
  const std::string text = word.Text();
  paragraphAt(static_cast<int64_t>(CharCount(text.substr(0, text.rfind("See also")))))
      .Call("Select");
  word.Selection().Call("Delete", {1, 1});
  EXPECT_EQ(footnotes.Get("Count").AsInteger(), footnotesBefore);
  EXPECT_EQ(paragraphAt(position("See also")).Get("Footnotes").Get("Count").AsInteger(), 1);
  const auto parts = Parts(WriteDocx(*document, "out.docx"));
  const std::string& xml = parts.at("word/document.xml");
  EXPECT_EQ(Count(xml, "<w:commentRangeStart w:id=\"1\"/>"), 1u) << xml;
  EXPECT_EQ(Count(xml, "<w:commentReference w:id=\"1\"/>"), 1u) << xml;
  EXPECT_EQ(Count(parts.at("word/comments.xml"), "<w:comment "), 2u);
}

}  // namespace
}  // namespace merivo::wordproc
