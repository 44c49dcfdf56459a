/*
 * Exercises shapes anchored in paragraphs, which hold a story of their own outside the body's
 * text. A shape is reached by its 1-based place in the Shapes collection. Selecting it moves the
 * selection, and with it later searches and puts, into that story, where positions start again at
 * 0.
 */
#include <gtest/gtest.h>

#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// Body "<#A> body" with a text box ("box <#A>"), a table whose cell holds a picture,
// and a last paragraph with a second text box ("second").
std::shared_ptr<TDocument> ThreeShapes() {
  auto model = std::make_shared<TDocument>();
  TParagraph& first = AddParagraph(model->Main(), "<#A> body");
  AddParagraph(first.AppendShape("<box1/>", true).Story(), "box <#A>");
  TTable& table = AddTable(model->Main(), {{"cell"}});
  // No text is added to the picture's story, so selecting it later gives only a closing paragraph
  // mark.
  table.FirstRow()->FirstCell()->First()->AsParagraph()->AppendShape("<picture/>", false);
  TParagraph& last = AddParagraph(model->Main(), "end");
  AddParagraph(last.AppendShape("<box2/>", true).Story(), "second");
  model->Normalize();
  return model;
}

TEST(Shapes, AreListedInDocumentOrderAndSelectTheirOwnStory) {
  TModelWord word(ThreeShapes());
  OleVariant shapes = word.Doc.Get("Shapes");
  ASSERT_EQ(shapes.Get("Count").AsInteger(), 3);
  const char* texts[] = {"box <#A>\r", "\r", "second\r"};
  for (int i = 1; i <= 3; ++i) {
    shapes.Call("Item", {i}).Call("Select");
    EXPECT_EQ(word.Selection().Get("Text").AsString(), texts[i - 1]) << i;
    EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 0) << i;
  }
}

TEST(Shapes, ASearchInASelectedTextBoxStaysInIt) {
  TModelWord word(ThreeShapes());
  word.Doc.Get("Shapes").Call("Item", {1}).Call("Select");
  auto find = [&](const char* text, int wrap) {
    return word.Selection()
        .Get("Find")
        .Call("Execute", {text, false, false, false, false, false, true, wrap, false, "", 0})
        .AsBoolean();
  };
  ASSERT_TRUE(find("<#a>", 0));
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 4);
  EXPECT_EQ(word.Selection().Get("End").AsInteger(), 8);
  EXPECT_TRUE(find("<#A>", 0));  // a span is searched inside: the same hit again
  word.Selection().Call("MoveLeft", {1, 1, false});
  EXPECT_TRUE(find("<#A>", 2));
  word.Selection().Call("MoveRight", {1, 1, false});
  // The point is now at 8, behind the hit at 4 to 8, and even wrap 2 does not go back to the start
  // of the box for it.
  EXPECT_FALSE(find("<#A>", 2));  // no other in the box; the body is not searched
  EXPECT_FALSE(find("body", 2));
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 8);
  // These positions count in the box, the story that holds the selection, not in the body.
  word.Select(4, 8);
  word.Selection().Put("Text", "1");
  word.Doc.Get("Shapes").Call("Item", {1}).Call("Select");
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "box 1\r");
  EXPECT_EQ(word.Text().substr(0, 9), "<#A> body");
}

TEST(Shapes, DeletingTheTextThatHoldsAShapeRemovesIt) {
  TModelWord word(ThreeShapes());
  OleVariant first = word.Doc.Get("Shapes").Call("Item", {1});
  // Nine characters and the mark make ten: the anchored box takes up no position in the body's
  // text.
  word.Select(0, 10);  // the first paragraph with its mark
  word.Selection().Call("Delete");
  EXPECT_EQ(word.Doc.Get("Shapes").Get("Count").AsInteger(), 2);
  EXPECT_THROW(first.Call("Select"), EOleException);
  // The collection closes up, so what was item 3 is now item 2, while the variant fetched earlier
  // does not pass on to another shape.
  word.Doc.Get("Shapes").Call("Item", {2}).Call("Select");
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "second\r");
  try {
    word.Doc.Get("Shapes").Call("Item", {3});
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_STREQ(e.what(), "Shapes.Item: the collection has no item 3");
  }
}

}  // namespace
}  // namespace merivo::wordproc::testing
