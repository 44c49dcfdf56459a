/*
 * Runs the tag step on small documents and checks which names reach the OnTag handler and what
 * ends up in the text. Load opens a document and attaches the component to it, so it comes before
 * ParseFoundTags. Answer installs a handler that notes the offered names in FOffered and replaces
 * the value. The tests then compare FOffered with the expected order and read the text back from
 * the body and the shapes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::ShapeText;
using test::TTestDocument;

class EventTagsTest : public ::testing::Test {
 protected:
  void Load(const TTestDocument& document) {
    FDoc = FWord.Open(document);
    TMerivoTestAccess::Attach(FMerivo, FWord.App(), FDoc);
  }

  // Records each offered name and answers with answer(name).
  template <class F>
  void Answer(F answer) {
    FMerivo.SetOnTag([this, answer](TObject* sender, std::string& value) {
      EXPECT_EQ(sender, &FMerivo);
      // The same string carries the name in and the replacement out, so the name is recorded
      // before the answer overwrites it.
      FOffered.push_back(value);
      value = answer(value);
    });
  }

  test::TTestWord FWord;
  TMerivo FMerivo{nullptr};
  OleVariant FDoc;
  std::vector<std::string> FOffered;
};

TEST_F(EventTagsTest, TextBoxesInOrderThenTheBodyEachFromStartToEnd) {
  Load(TTestDocument()
           .Text("<#B1> and <#b2>")
           .TextBox("<#T1a> <#T1b>")
           .Picture()
           .TextBox("x<#T2>y"));
  Answer([](const std::string& name) { return name + "!"; });
  FMerivo.ParseFoundTags();
  EXPECT_EQ(FOffered, (std::vector<std::string>{"T1a", "T1b", "T2", "B1", "b2"}));
  // The picture is shape 2, so the text boxes are shapes 1 and 3. The three shapes also account
  // for the three extra paragraph ends in the body.
  EXPECT_EQ(ShapeText(FDoc, 1), "T1a! T1b!\r");
  EXPECT_EQ(ShapeText(FDoc, 3), "xT2!y\r");
  EXPECT_EQ(BodyText(FDoc), "B1! and b2!\r\r\r\r");
}

TEST_F(EventTagsTest, WithoutHandlerTagsStayAndAnUnchangedValueLeavesTheName) {
  Load(TTestDocument().Text("Dear <#Name>, <#City>"));
  FMerivo.ParseFoundTags();
  EXPECT_EQ(BodyText(FDoc), "Dear <#Name>, <#City>\r");

  Answer([](const std::string& name) { return name; });
  FMerivo.ParseFoundTags();
  // The marks go even when the handler leaves the value alone, so "<#Name>" becomes "Name".
  EXPECT_EQ(BodyText(FDoc), "Dear Name, City\r");
}

TEST_F(EventTagsTest, AnAnswerThatIsATagIsNotOfferedAgain) {
  Load(TTestDocument().Text("<#A> <#B>"));
  Answer([](const std::string& name) { return "<#" + name + "><#" + name + ">"; });
  FMerivo.ParseFoundTags();
  EXPECT_EQ(FOffered, (std::vector<std::string>{"A", "B"}));
  // The search goes on behind the inserted answer. Searching it again would offer "A" without end,
  // since each answer holds new tags.
  EXPECT_EQ(BodyText(FDoc), "<#A><#A> <#B><#B>\r");
}

TEST_F(EventTagsTest, AnEmptyTagIsOfferedWithAnEmptyValue) {
  Load(TTestDocument().Text("[<#>] <#A>"));
  Answer([](const std::string& name) { return name.empty() ? "empty" : "1"; });
  FMerivo.ParseFoundTags();
  EXPECT_EQ(FOffered, (std::vector<std::string>{"", "A"}));
  EXPECT_EQ(BodyText(FDoc), "[empty] 1\r");
}

TEST_F(EventTagsTest, PrefixWithoutAnyPostfixEndsTheStory) {
  Load(TTestDocument().Text("<#A> <#B").TextBox("<#C> <#D"));
  Answer([](const std::string&) { return "1"; });
  FMerivo.ParseFoundTags();
  EXPECT_EQ(FOffered, (std::vector<std::string>{"C", "A"}));
  // The unclosed "<#D" loses its prefix and is not offered, yet the step still goes on to the
  // body.
  EXPECT_EQ(ShapeText(FDoc, 1), "1 D\r");
  EXPECT_EQ(BodyText(FDoc), "1 B\r\r");
}

TEST_F(EventTagsTest, ChangedMarks) {
  Load(TTestDocument().Text("[City] <#City> [ZIP]"));
  FMerivo.Marks().Prefix = "[";
  FMerivo.Marks().Postfix = "]";
  Answer([](const std::string& name) { return name == "City" ? "Oslo" : "0150"; });
  FMerivo.ParseFoundTags();
  EXPECT_EQ(FOffered, (std::vector<std::string>{"City", "ZIP"}));
  EXPECT_EQ(BodyText(FDoc), "Oslo <#City> 0150\r");
}

TEST_F(EventTagsTest, HandlerFailureEndsTheStepAfterEarlierAnswers) {
  Load(TTestDocument().Text("<#A> <#B> <#C>"));
  Answer([](const std::string& name) {
    if (name == "B")
      throw Exception("no value for B");
    return std::string("a");
  });
  EXPECT_THROW(FMerivo.ParseFoundTags(), Exception);
  EXPECT_EQ(FOffered, (std::vector<std::string>{"A", "B"}));
  // The marks of "B" were gone before the handler threw, so its bare name stays, while "<#C>" was
  // not reached.
  EXPECT_EQ(BodyText(FDoc), "a B <#C>\r");
}

}  // namespace
}  // namespace merivo
