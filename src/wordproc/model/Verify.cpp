/*
 * Walks a document and works out afresh what its model keeps stored: lengths, parents, links back,
 * character counts, row places and leaf positions. Each disagreement becomes a line of text, and
 * the walk mostly goes on after it, so one cause can give several lines. Story leads the way:
 * Container, Block, Paragraph and Table descend through the tree and return the lengths they add
 * up, for the caller to compare with the stored ones. Shapes met on the way are set aside and
 * checked after the story that holds them, each as a story of its own.
 */
#include <merivo/wordproc/model/Verify.h>

#include <string_view>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Position.h>
#include <merivo/wordproc/model/Sections.h>

namespace merivo::wordproc {

namespace {

class TVerifier {
 public:
  std::vector<std::string> Faults;

  void Document(const TDocument& document) {
    if (document.Main().Document() != &document)
      Fault("main story", 0, "belongs to another document");
    std::vector<const TShape*> shapes;
    Story(document.Main(), "main story", &shapes);
    const std::vector<TShape*>& listed = document.Shapes();
    // The comparison includes the order: the document must list its shapes as the walk meets them.
    // The copy is needed because vectors of different pointer types do not compare.
    if (std::vector<const TShape*>(listed.begin(), listed.end()) != shapes)
      Fault("main story", 0, "the document lists other shapes than the story holds");
    for (const TStory* story : document.Others().Stories()) {
      if (story->Document() != &document)
        Fault(StoryName(*story), 0, "belongs to another document");
      Story(*story, StoryName(*story), nullptr);
    }
    Sections(document);
  }

 private:
  // Positions count from the start of the named story, as in "main story at 12: ends with a
  // table".
  void Fault(const std::string& story, size_t position, const std::string& what) {
    Faults.push_back(story + " at " + std::to_string(position) + ": " + what);
  }

  static std::string StoryName(const TStory& story) {
    switch (story.Kind()) {
      case TStoryKind::Header:
        return "a header";
      case TStoryKind::Footer:
        return "a footer";
      case TStoryKind::Footnotes:
        return "the footnotes";
      case TStoryKind::Endnotes:
        return "the endnotes";
      case TStoryKind::Comments:
        return "the comments";
      case TStoryKind::Shape:
        return "a shape's story";
      case TStoryKind::Main:
        break;
    }
    return "main story";
  }

  // A story: its tree, what it counts of its characters, the positions its indexes give.
  // shapes: where the shapes standing in the main story are gathered (null elsewhere).
  void Story(const TStory& story, const std::string& name, std::vector<const TShape*>* shapes) {
    FStory = name;
    const bool main = story.Kind() == TStoryKind::Main;
    // Only the main story has to hold a block here; another story may be empty and then has length
    // 0.
    const size_t length = Container(story, 0, main, shapes);
    if (story.Length() != length)
      Fault(name, 0,
            "the story's length is " + std::to_string(story.Length()) + ", its content's " +
                std::to_string(length));
    // Counted from nothing, so that a change the nodes failed to report to the story shows up as a
    // difference.
    TCharCounts counts;
    counts.AddNode(story, 1);
    if (!(counts == story.Counts()))
      Fault(name, 0, "the story's counts of its characters differ from its text");
    Positions(story, name);
    // The stories of the shapes met, once the story's own faults are told.
    const std::vector<const TShape*> met = std::move(FShapesMet);
    // Checking a shape runs Story again, which fills FShapesMet with the shapes nested there. The
    // loop therefore goes over its own list, and the member starts empty.
    FShapesMet.clear();
    for (const TShape* shape : met)
      Shape(*shape, story);
  }

  // The blocks of a story or cell; returns the length they add up to.
  size_t Container(const TBlockContainer& container, size_t start, bool mustHoldBlocks,
                   std::vector<const TShape*>* shapes) {
    // Returns early, as the check of the last block below needs one to exist.
    if (container.Blocks().empty()) {
      if (mustHoldBlocks)
        Fault(FStory, start, "holds no paragraph");
      return 0;
    }
    if (!container.Last()->AsParagraph())
      Fault(FStory, start, "ends with a table");
    size_t length = 0;
    const TBlock* before = nullptr;
    for (const auto& block : container.Blocks()) {
      if (block->Parent() != &container)
        Fault(FStory, start + length, "a block's parent is not its container");
      // The first block must have no block before it, which is why before starts as null.
      if (block->Prev() != before)
        Fault(FStory, start + length, "a block's link back is not the block before it");
      before = block.get();
      length += Block(*block, start + length, shapes);
    }
    // The loop follows the links forward, while Last is kept apart from them; the two must end at
    // the same block.
    if (container.Last() != before)
      Fault(FStory, start, "the last block is not the one at the end of the list");
    return length;
  }

  size_t Block(const TBlock& block, size_t start, std::vector<const TShape*>* shapes) {
    Counted(block, start);
    // A block that is not a paragraph is taken for a table.
    const size_t length = block.AsParagraph() ? Paragraph(*block.AsParagraph(), start, shapes)
                                              : Table(*block.AsTable(), start, shapes);
    if (block.Length() != length)
      Fault(FStory, start,
            "a block's length is " + std::to_string(block.Length()) + ", its content's " +
                std::to_string(length));
    return length;
  }

  size_t Paragraph(const TParagraph& paragraph, size_t start, std::vector<const TShape*>* shapes) {
    size_t length = 0;
    const std::span<const TInline> items = paragraph.Items();
    for (size_t i = 0; i < items.size(); ++i) {
      const TInline& item = items[i];
      const size_t at = start + length;
      // Item starts are relative to the paragraph. Items of lengths 3 and 2 must start at 0 and 3,
      // and the start asked for one past the last item must be 5.
      if (paragraph.ItemStart(i) != length)
        Fault(FStory, at, "an item's start is taken for " + std::to_string(paragraph.ItemStart(i)));
      Item(item, paragraph, at, shapes);
      length += ItemLength(item);
    }
    if (paragraph.ItemStart(items.size()) != length)
      Fault(FStory, start, "the items' end is taken for another place");
    // The paragraph mark takes one position after the items, so items adding up to 5 make a length
    // of 6.
    return length + 1;
  }

  void Item(const TInline& item, const TParagraph& paragraph, size_t at,
            std::vector<const TShape*>* shapes) {
    const TInlineKind kind = item.Kind();
    // Shape is the highest kind accepted; for a value beyond it the other checks would mean
    // nothing.
    if (kind > TInlineKind::Shape) {
      Fault(FStory, at, "an item of no kind");
      return;
    }
    if (kind == TInlineKind::Character && (CharCount(item.Text) != 1 || item.Xml().IsEmpty()))
      Fault(FStory, at, "a character item is not one character with its XML");
    if (kind != TInlineKind::Text && kind != TInlineKind::Character && !item.Text.empty())
      Fault(FStory, at, "an item of no length holds text");
    // The text counts as valid when ValidUtf8 gives it back unchanged.
    if (item.Text.View() != ValidUtf8(std::string(item.Text)))
      Fault(FStory, at, "an item's text is not valid UTF-8");
    // Paragraph and row-end marks have positions of their own in the tree; inside an item's text
    // they would look like an end that no node stands for.
    if (item.Text.find_first_of("\r\a") != std::string_view::npos)
      Fault(FStory, at, "an item's text holds a paragraph or cell mark");
    // Kind and pointer must agree both ways. After this check, an item without a shape is simply
    // of another kind.
    if ((kind == TInlineKind::Shape) != static_cast<bool>(item.Shape())) {
      Fault(FStory, at, "a shape item without its shape, or a shape in another item");
      return;
    }
    if (!item.Shape())
      return;
    const TShape& shape = *item.Shape();
    if (shape.Paragraph() != &paragraph)
      Fault(FStory, at, "a shape's paragraph is not the one whose item holds it");
    if (shape.Shares() == 0)
      Fault(FStory, at, "a shape held by no one");
    // Only shapes that are not inline are gathered for comparison with the document's list,
    // whereas every shape that gets this far has its own story checked later.
    if (shapes && !shape.IsInline())
      shapes->push_back(&shape);
    FShapesMet.push_back(&shape);
  }

  size_t Table(const TTable& table, size_t start, std::vector<const TShape*>* shapes) {
    if (table.Rows().empty())
      Fault(FStory, start, "a table without rows");
    size_t length = 0;
    size_t count = 0;
    const TRow* before = nullptr;
    for (const auto& row : table.Rows()) {
      const size_t at = start + length;
      Counted(*row, at);
      if (row->Parent() != &table)
        Fault(FStory, at, "a row's parent is not its table");
      if (row->Prev() != before)
        Fault(FStory, at, "a row's link back is not the row before it");
      before = row.get();
      if (row->Cells().empty())
        Fault(FStory, at, "a row without cells");
      // The 1 is the row-end mark, counted first though it stands last, so cell starts subtract it
      // again. In a row at 10 with cells of lengths 4 and 6, the cells start at 10 and 14, the
      // row's length is 11 and the next row starts at 21.
      size_t rowLength = 1;
      for (const auto& cell : row->Cells()) {
        Counted(*cell, at + rowLength - 1);
        if (cell->Parent() != row.get())
          Fault(FStory, at, "a cell's parent is not its row");
        const size_t cellLength = Container(*cell, at + rowLength - 1, true, shapes);
        if (cell->Length() != cellLength)
          Fault(FStory, at,
                "a cell's length is " + std::to_string(cell->Length()) + ", its content's " +
                    std::to_string(cellLength));
        rowLength += cellLength;
      }
      if (row->End().Parent() != row.get())
        Fault(FStory, at, "a row's end mark is not its row's");
      if (row->Length() != rowLength)
        Fault(FStory, at,
              "a row's length is " + std::to_string(row->Length()) + ", its content's " +
                  std::to_string(rowLength));
      // LocateRow answers relative to the table, so it is compared with length and not with the
      // position in the story.
      if (table.LocateRow(*row) != std::pair<size_t, size_t>{count, length})
        Fault(FStory, at, "the table places a row elsewhere");
      length += rowLength;
      ++count;
    }
    // The list keeps its size as a number of its own, which can differ from the rows actually
    // linked.
    if (table.Rows().size() != count)
      Fault(FStory, start,
            "the table counts " + std::to_string(table.Rows().size()) + " rows, its list holds " +
                std::to_string(count));
    return length;
  }

  void Counted(const TNode& node, size_t at) {
    if (node.Shares() == 0)
      Fault(FStory, at, "a node held by no one");
  }

  // Positions computed through the indexes agree with counting every leaf from the start.
  void Positions(const TStory& story, const std::string& name) {
    size_t position = 0;
    for (const TNode* leaf = FirstLeaf(story); leaf; leaf = NextLeaf(*leaf)) {
      // Both directions are tried: from the leaf to its position, and from the position back to
      // the leaf. With leaves of lengths 5 and 1, the second must be found at 5, and position 5
      // must lead to it.
      const TAnchor start = StartOf(*leaf);
      if (AbsolutePosition(start) != position)
        Fault(name, position,
              "the position of a leaf is taken for " + std::to_string(AbsolutePosition(start)));
      if (!(AnchorWithin(story, position) == start))
        Fault(name, position, "the place of the position is taken for another leaf");
      position += leaf->Length();
    }
    if (position != story.Length())
      Fault(name, 0, "the leaves add up to " + std::to_string(position) + " characters");
  }

  // A shape standing in a story: its own story is the shape's, as are its group's items.
  void Shape(const TShape& shape, const TStory& holder) {
    const TStory& story = shape.Story();
    if (story.Shape() != &shape)
      Fault(FStory, 0, "a shape's story belongs to another shape");
    if (story.Document() != holder.Document())
      Fault(FStory, 0, "a shape's story belongs to another document than its paragraph");
    // Story overwrites FStory, so the holder's name is kept for the faults of the group and put
    // back for the holder's next shape.
    const std::string name = FStory;
    Story(story, "a shape's story", nullptr);
    for (const auto& item : shape.Items()) {
      if (item->Group() != &shape)
        Fault(name, 0, "an item of a group belongs to another group");
      Story(item->Story(), "an item of a group", nullptr);
    }
    FStory = name;
  }

  // The sections the document keeps are those its paragraphs end.
  void Sections(const TDocument& document) {
    // Only paragraphs directly in the main story are looked at, not those in table cells. The
    // document's own properties make the last section, so two paragraphs that end sections give
    // three in all, and none gives one.
    std::vector<std::string_view> sections;
    for (const auto& block : document.Main().Blocks()) {
      const TParagraph* paragraph = block->AsParagraph();
      if (paragraph && !paragraph->SectionPropsXml().empty())
        sections.emplace_back(paragraph->SectionPropsXml());
    }
    sections.emplace_back(document.SectionPropsXml());
    if (SectionPropsOf(document) != sections)
      Fault("main story", 0, "the document lists other sections than its paragraphs end");
  }

  // The name of the story being walked, used by the checks below Story that are not handed it.
  std::string FStory;
  std::vector<const TShape*> FShapesMet;
};

}  // namespace

// An empty result means that no check failed. The move is written out because a member of a local
// object would otherwise be copied.
std::vector<std::string> Verify(const TDocument& document) {
  TVerifier verifier;
  verifier.Document(document);
  return std::move(verifier.Faults);
}

}  // namespace merivo::wordproc
