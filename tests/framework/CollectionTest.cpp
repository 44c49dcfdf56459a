/*
 * Checks how a collection creates, orders, deletes and copies its items, and which change notices
 * it sends. The two helper classes make this visible: TNoteItem carries a text that identifies it,
 * and TNotes logs each call of Update. Tests clear the log after filling, so that what follows
 * shows just the notices of the step under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/framework/Classes.h>

namespace merivo {
namespace {

class TNoteItem : public TCollectionItem {
 public:
  explicit TNoteItem(TCollection* collection) : TCollectionItem(collection) {}
  std::string ClassName() const override { return "TNoteItem"; }
  // A source of another class goes to the base method, so that this class handles only what it can
  // copy.
  void Assign(const TPersistent& source) override {
    if (const auto* item = dynamic_cast<const TNoteItem*>(&source)) {
      Text = item->Text;
      return;
    }
    TCollectionItem::Assign(source);
  }
  void Touch() { Changed(false); }
  std::string Text;

 protected:
  std::string GetDisplayName() const override {
    return Text.empty() ? TCollectionItem::GetDisplayName() : Text;
  }
};

// Records the change notices: the index of the item, or "all".
class TNotes : public TCollection {
 public:
  // The base class creates items through this function, which is why Add returns a TNoteItem and
  // the static casts here hold.
  explicit TNotes(TPersistent* owner = nullptr)
      : TCollection("TNoteItem", [](TCollection* c) { return new TNoteItem(c); }), FOwner(owner) {}
  TPersistent* GetOwner() const override { return FOwner; }
  TNoteItem* Note(int index) const { return static_cast<TNoteItem*>(Items(index)); }
  std::vector<std::string> Log;

 protected:
  // A null item means the collection as a whole changed, such as its count or order.
  void Update(TCollectionItem* item) override {
    Log.push_back(item ? std::to_string(item->Index()) : "all");
  }

 private:
  TPersistent* FOwner;
};

// Text is a plain field, so setting it sends no notice; the log gets one entry per Add.
TNotes& Fill(TNotes& notes, const std::vector<std::string>& texts) {
  for (const auto& text : texts)
    static_cast<TNoteItem*>(notes.Add())->Text = text;
  return notes;
}

std::vector<std::string> Texts(const TNotes& notes) {
  std::vector<std::string> texts;
  for (int i = 0; i < notes.Count(); ++i)
    texts.push_back(notes.Note(i)->Text);
  return texts;
}

TEST(Collection, ItemsAreCreatedIntoTheCollectionAndKnowTheirPlace) {
  TStringList owner;
  TNotes notes(&owner);
  Fill(notes, {"a", "b", "c"});
  ASSERT_EQ(notes.Count(), 3);
  EXPECT_EQ(notes.Note(2)->Collection(), &notes);
  EXPECT_EQ(notes.Note(2)->Index(), 2);
  EXPECT_EQ(notes.Note(0)->GetOwner(), &notes);
  EXPECT_EQ(notes.GetOwner(), &owner);
  EXPECT_EQ(notes.Note(0)->DisplayName(), "a");
  notes.Note(0)->Text.clear();
  EXPECT_EQ(notes.Note(0)->DisplayName(), "TNoteItem");

  // Moving c from 2 to 0 shifts the others down: a, b, c becomes c, a, b, with the text of a
  // already cleared. With three items, 3 is past the last valid index.
  notes.Note(2)->SetIndex(0);
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"c", "", "b"}));
  EXPECT_THROW(notes.Note(0)->SetIndex(3), Exception);

  delete notes.Note(1);  // an item deleted on its own leaves the collection
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"c", "b"}));
  notes.Delete(0);
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"b"}));
  EXPECT_THROW(notes.Delete(1), Exception);
  EXPECT_THROW(notes.Items(-1), Exception);
  notes.Clear();
  EXPECT_EQ(notes.Count(), 0);
}

TEST(Collection, ChangeNotices) {
  TNotes notes;
  Fill(notes, {"a", "b"});
  EXPECT_EQ(notes.Log, (std::vector<std::string>{"all", "all"}));

  notes.Log.clear();
  // The item has no setter of its own for the display name, so the text is lost, but the notice
  // still goes out.
  notes.Note(1)->SetDisplayName("ignored");
  notes.Note(0)->Touch();
  notes.Note(1)->SetIndex(0);
  EXPECT_EQ(notes.Log, (std::vector<std::string>{"1", "0", "all"}));
  EXPECT_EQ(notes.Note(0)->DisplayName(), "b");

  notes.Log.clear();
  // Three changes inside the update block become a single notice for the whole collection at
  // EndUpdate.
  notes.BeginUpdate();
  notes.Add();
  notes.Note(0)->Touch();
  notes.Delete(0);
  EXPECT_TRUE(notes.Log.empty());
  notes.EndUpdate();
  EXPECT_EQ(notes.Log, (std::vector<std::string>{"all"}));

  notes.Log.clear();
  notes.Clear();
  EXPECT_EQ(notes.Log, (std::vector<std::string>{"all"}));
}

TEST(Collection, AssignCopiesEveryItemInOrder) {
  TNotes source;
  Fill(source, {"x", "y"});
  TNotes dest;
  Fill(dest, {"old1", "old2", "old3"});
  dest.Log.clear();
  dest.Assign(source);
  EXPECT_EQ(Texts(dest), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(dest.Log, (std::vector<std::string>{"all"}));
  source.Note(0)->Text = "changed";
  EXPECT_EQ(dest.Note(0)->Text, "x");

  // Assigning to itself must not empty the collection before copying from it.
  dest.Assign(dest);
  EXPECT_EQ(Texts(dest), (std::vector<std::string>{"x", "y"}));

  TStringList lines;
  try {
    dest.Assign(lines);
    FAIL() << "assigned a string list to a collection";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TCollection");
  }
  // The refused assignment left the two items in place.
  EXPECT_EQ(dest.Count(), 2);
}

}  // namespace
}  // namespace merivo
