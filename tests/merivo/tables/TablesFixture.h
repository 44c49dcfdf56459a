#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/MemDataSet.h>
#include "merivo/support/ComponentFixture.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo::test {

// Text with the end-of-cell and end-of-row marks written as "|".
inline std::string Marked(std::string text) {
  std::replace(text.begin(), text.end(), '\x07', '|');
  return text;
}

inline TFieldValue Text(const char* value) {
  return std::string(value);
}

// A component with a document of its own word processor under it, and datasets in memory.
class TablesFixture : public TComponentFixture {
 protected:
  // A .docx file opened in the word processor, with every call of the component recorded.
  void LoadFileRecorded(const std::string& fileName) {
    FDoc = FWord.App()
               .Get("Documents")
               .Call("Open", {OleVariant::ByRef(fileName), false, true, false});
    AttachRecorded();
  }

  void Select(int64_t start, int64_t end) {
    FWord.App().Get("Selection").Put("Start", start);
    FWord.App().Get("Selection").Put("End", end);
  }

  int TableCount() { return static_cast<int>(FDoc.Get("Tables").Get("Count").AsInteger()); }

  TMemDataSet& NewDataSet(const std::string& name) {
    FDataSets.push_back(std::make_unique<TMemDataSet>(nullptr));
    FDataSets.back()->SetName(name);
    return *FDataSets.back();
  }

  // Four fields of three records: NAME, NOTE (null but in the second record), QTY and
  // the currency field PRICE.
  TMemDataSet& Items(bool open = true) {
    TMemDataSet& items = NewDataSet("ITEMS");
    items.AddFieldDef("NAME", TFieldType::ftString, "Name", 10);
    items.AddFieldDef("NOTE", TFieldType::ftString, "Note", 10);
    items.AddFieldDef("QTY", TFieldType::ftInteger, "Qty", 5);
    items.AddFieldDef("PRICE", TFieldType::ftCurrency, "Price", 12);
    items.AppendRecord({Text("Anna"), {}, int64_t{2}, 1234.567});
    items.AppendRecord({Text("Bo"), Text("fragile"), int64_t{10}, 5.5});
    items.AppendRecord({Text("Carla"), {}, int64_t{1}, 1000000.0});
    if (open)
      items.Open();
    return items;
  }

  // A dataset of the ITEMS layout with only the first record, or with none.
  TMemDataSet& FewItems(int count) {
    TMemDataSet& items = NewDataSet("ITEMS");
    items.AddFieldDef("NAME", TFieldType::ftString, "Name", 10);
    items.AddFieldDef("NOTE", TFieldType::ftString, "Note", 10);
    items.AddFieldDef("QTY", TFieldType::ftInteger, "Qty", 5);
    items.AddFieldDef("PRICE", TFieldType::ftCurrency, "Price", 12);
    if (count > 0)
      items.AppendRecord({Text("Anna"), {}, int64_t{2}, 1234.567});
    items.Open();
    return items;
  }

  // The cursor is where it was, no bookmark is left over and the controls follow again.
  static void ExpectCursorRestored(const TDataSet& dataSet, int recNo) {
    EXPECT_EQ(dataSet.RecNo(), recNo);
    EXPECT_EQ(dataSet.BookmarkCount(), 0);
    EXPECT_EQ(dataSet.DisableCount(), 0);
  }

  std::vector<std::unique_ptr<TMemDataSet>> FDataSets;
};

}  // namespace merivo::test
