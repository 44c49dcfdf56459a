/*
 * Checks the storage under a paragraph's content in three layers: the bytes of a text, the XML or
 * shape an item holds, and the list of items in a paragraph. Texts are compared with a std::string
 * put through the same change, with lengths chosen around the limit where storage moves from in
 * place to the heap. Shape ownership is checked by counting shares, and paragraphs by reading back
 * the texts of their items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/wordproc/model/ItemText.h>
#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Shape.h>

namespace merivo::wordproc::testing {
namespace {

using namespace std::string_literals;

// Texts on both sides of the 15 bytes held in place, with NULs and bytes that are no UTF-8.
const std::vector<std::string> kTexts = {
    "",
    "a",
    "fifteen bytes!!",
    "sixteen bytes!!!",
    "a\0b"s,
    "fourteen\0bytes\0"s,
    "\xff\xfe invalid \xc3"s,
    std::string(100, 'x') + "\0end"s,
};

TEST(ItemText, HoldsEveryByteOfShortAndLongTexts) {
  for (const std::string& text : kTexts) {
    const TItemText held(text);
    EXPECT_EQ(held.size(), text.size()) << text;
    EXPECT_EQ(std::string(held), text);

    TItemText copy(held);
    EXPECT_EQ(copy, text);
    TItemText moved(std::move(copy));
    EXPECT_EQ(moved, text);
    // A moved-from text must be empty, and the assignment on the next line shows that it can be
    // used again.
    EXPECT_TRUE(copy.empty());
    copy = moved;
    moved += "!";
    EXPECT_EQ(copy, text) << "a copy shares no bytes with its source";
    EXPECT_EQ(moved, text + "!");
  }
}

TEST(ItemText, TakesAnyTextInPlaceOfAny) {
  // Pairing every text with every other covers the changes from in place to heap and back, and
  // also a text replaced by an equal one.
  for (const std::string& before : kTexts) {
    for (const std::string& after : kTexts) {
      TItemText text(before);
      text = after;
      EXPECT_EQ(text, after) << "from " << before.size() << " bytes";
      TItemText moved(before);
      moved = TItemText(after);
      EXPECT_EQ(moved, after) << "from " << before.size() << " bytes";
    }
  }
}

TEST(ItemText, TakesPartsOfItself) {
  for (const std::string& source : kTexts) {
    TItemText text(source);
    // The new value comes from the text that is being overwritten. Sixteen bytes shrink to their
    // last eight, so a text from the heap becomes one short enough to be held in place.
    text = text.substr(text.size() / 2);
    EXPECT_EQ(text, source.substr(source.size() / 2));
    TItemText doubled(source);
    // Fifteen bytes grow to thirty: the text has to move to the heap while its old bytes are still
    // being read as the source.
    doubled += doubled;
    EXPECT_EQ(doubled, source + source);
  }
}

// Bytes put in place of others, as a cell's text is filled: every span of every text, with
// texts that make it cross the boundary either way, held in place, on the heap with room
// to spare (grown by +=) or without.
TEST(ItemText, ReplacesAnySpan) {
  const std::vector<std::string> insertions = {"", "Z", "Alexander", std::string(20, 'y') + "\0"s};
  for (const std::string& source : kTexts) {
    for (const bool spare : {false, true}) {
      // The steps grow with the length to limit the number of spans. For 16 bytes, from takes 0,
      // 4, 8, 12 and 16, and to starts at from, so empty spans are covered and act as plain
      // insertions, at the end of the text too.
      for (size_t from = 0; from <= source.size(); from += 1 + source.size() / 5) {
        for (size_t to = from; to <= source.size(); to += 1 + source.size() / 4) {
          for (const std::string& inserted : insertions) {
            TItemText text(source);
            if (spare) {
              // The added words are longer than the in-place limit, so even an empty source goes
              // to the heap. Cutting them off again restores the source's bytes before the
              // replacement under test.
              text += "spare room beyond what the text needs";
              text.Replace(source.size(), text.size(), "");
            }
            text.Replace(from, to, inserted);
            std::string expected = source;
            // std::string takes a position and a count, whereas Replace takes the two ends of the
            // span.
            expected.replace(from, to - from, inserted);
            ASSERT_EQ(text, expected)
                << source.size() << " bytes, [" << from << ", " << to << ") by " << inserted.size();
          }
        }
      }
    }
  }
}

TEST(ItemText, GrowsByteByByteAcrossTheBoundary) {
  TItemText text;
  std::string expected;
  // After "z" comes a NUL as the 27th byte, then the values from 1 upwards, so the text also grows
  // past a NUL.
  for (char c = 'a'; expected.size() < 70; c = c == 'z' ? '\0' : static_cast<char>(c + 1)) {
    // The length is given explicitly, since a view made from a C string would drop the NUL.
    text += std::string_view(&c, 1);
    expected += c;
    ASSERT_EQ(text, expected) << expected.size() << " bytes";
  }
  text.clear();
  EXPECT_TRUE(text.empty());
  text += expected;
  EXPECT_EQ(text, expected);
}

TEST(ItemText, ComparesAllItsBytes) {
  // The unequal pairs differ in one respect each: a byte behind a NUL, a trailing NUL, the last
  // byte of a long text, or one extra byte across the in-place limit.
  struct TCase {
    std::string A;
    std::string B;
    bool Equal;
  };
  const std::vector<TCase> cases = {
      {"", "", true},
      {"a\0b"s, "a\0b"s, true},
      {"a\0b"s, "a\0c"s, false},
      {"a\0"s, "a", false},
      {"sixteen bytes!!!", "sixteen bytes!!!", true},
      {"sixteen bytes!!!", "sixteen bytes!!?", false},
      {"fifteen bytes!!", "fifteen bytes!!!", false},
  };
  for (const TCase& c : cases) {
    // The three lines put the text type on both sides, on the left only and on the right only.
    EXPECT_EQ(TItemText(c.A) == TItemText(c.B), c.Equal) << c.A << " | " << c.B;
    EXPECT_EQ(TItemText(c.A) == c.B, c.Equal) << c.A << " | " << c.B;
    EXPECT_EQ(c.A == TItemText(c.B), c.Equal) << c.A << " | " << c.B;
  }
  EXPECT_EQ(TItemText("a\0b"s), "a\0b"s);
  EXPECT_FALSE(TItemText("a\0b"s) == "a") << "a C string ends at its NUL";
}

// An item holds either its XML or its shape in one place; copies and replacements keep
// each owned once.
TEST(ItemSlot, ShapeAndXmlItemsAreCopiedAndReplaced) {
  auto shape = MakeCounted<TShape>("<w:drawing>box</w:drawing>", false);
  const TSharedXml mark("<w:bookmarkStart w:id=\"1\"/>");
  {
    const TInline shapeItem(shape);
    const TInline markItem(TInlineKind::Mark, {}, {}, mark);
    EXPECT_EQ(shapeItem.Shape(), shape);
    EXPECT_TRUE(shapeItem.Xml().IsEmpty());
    EXPECT_EQ(markItem.Xml(), mark);
    EXPECT_EQ(markItem.Shape(), nullptr);

    std::vector<TInline> items = {shapeItem, markItem, shapeItem};
    // The four shares are the local pointer, shapeItem and the first and third items of the list.
    EXPECT_EQ(shape->Shares(), 4u);
    items[0] = markItem;
    items[1] = shapeItem;
    items[2] = TInline(TInlineKind::Text, "text");
    // The first item gave up its share, the second gained one and the third gave up its own: 4 - 1
    // + 1 - 1 = 3.
    EXPECT_EQ(shape->Shares(), 3u);
    EXPECT_EQ(items[0].Xml(), mark);
    EXPECT_EQ(items[1].Shape(), shape);
    EXPECT_EQ(items[2].Shape(), nullptr);

    // A move hands the share over without adding one. The count is still 3 after the item has
    // moved out and back and the erase has shifted it to the front.
    TInline moved(std::move(items[1]));
    EXPECT_EQ(moved.Shape(), shape);
    items[1] = std::move(moved);
    items.erase(items.begin());
    EXPECT_EQ(items[0].Shape(), shape);
    EXPECT_EQ(items[1].Text, "text");
    EXPECT_EQ(shape->Shares(), 3u);

    auto other = MakeCounted<TShape>("<w:drawing>other</w:drawing>", false);
    // Setting another shape must release the old one, which leaves the local pointer and shapeItem
    // as its holders.
    items[0].SetShape(other);
    EXPECT_EQ(items[0].Shape(), other);
    EXPECT_EQ(shape->Shares(), 2u);
  }
  // The items are gone with the block above, so a higher count here would mean a share that was
  // never released.
  EXPECT_EQ(shape->Shares(), 1u);
}

std::vector<std::string> TextsOf(const TParagraph& paragraph) {
  std::vector<std::string> texts;
  for (const TInline& item : paragraph.Items())
    texts.emplace_back(item.Text);
  return texts;
}

// A paragraph holds one item in place and several in a list: it goes from none to one to
// several and back with texts of every length, and a copy holds what it held.
TEST(ParagraphItems, OneItemInPlaceAndSeveralInAList) {
  for (const std::string& text : {""s, "a"s, "fifteen bytes!!"s, "sixteen bytes!!!"s,
                                  std::string(TParagraph::kLongRun, 'x')}) {
    auto paragraph = NewNode<TParagraph>();
    EXPECT_TRUE(paragraph->Items().empty());
    // An empty text still makes an item, so a paragraph holding one empty run must differ from one
    // without items.
    paragraph->AppendRun(text, {});
    EXPECT_EQ(TextsOf(*paragraph), std::vector<std::string>{text});
    // The clone is a temporary that lives until the end of this statement. TextsOf returns copies,
    // so the comparison holds nothing of the clone's.
    EXPECT_EQ(TextsOf(*paragraph->Clone()->AsParagraph()), std::vector<std::string>{text});

    paragraph->AppendMark("<w:bookmarkStart w:id=\"1\"/>");
    paragraph->AppendRun("tail", {});
    // The mark has no text of its own and shows as an empty string in the middle.
    const std::vector<std::string> three = {text, "", "tail"};
    EXPECT_EQ(TextsOf(*paragraph), three);
    EXPECT_EQ(TextsOf(*paragraph->Clone()->AsParagraph()), three);

    // Takes out the first two of three items, so the paragraph goes back from several items to
    // one.
    paragraph->ReplaceItems(0, 2, {});
    EXPECT_EQ(TextsOf(*paragraph), std::vector<std::string>{"tail"});
    paragraph->SetItems({TInline(TInlineKind::Text, text)});
    EXPECT_EQ(TextsOf(*paragraph), std::vector<std::string>{text});
    paragraph->SetItems({});
    EXPECT_TRUE(paragraph->Items().empty());
    EXPECT_TRUE(paragraph->Clone()->AsParagraph()->Items().empty());
  }
}

}  // namespace
}  // namespace merivo::wordproc::testing
