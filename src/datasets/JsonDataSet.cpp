/*
 * Presents the nodes of JSON data as datasets, each a window [FFirst, FLast) on its node's
 * records. InternalOpen sets the window: a top-level node shows all its records, a detail those of
 * its master's current record. When the master moves, MasterChanged reopens the detail, so the
 * window follows. TJsonDataSets builds and opens the whole set, and Place moves it to one record
 * by its row number.
 */
#include <merivo/datasets/JsonDataSet.h>

#include <algorithm>

namespace merivo {

TJsonDataSet::TJsonDataSet(TComponent* owner, std::shared_ptr<const TJsonData> data, size_t node)
    : TDataSet(owner), FData(std::move(data)), FNode(node) {}

TJsonDataSet::~TJsonDataSet() {
  BeginDestroy();
}

void TJsonDataSet::SetMaster(TJsonDataSet* master) {
  if (Active())
    throw Exception(DisplayName() + ": Cannot set the master while the dataset is open");
  FMaster.reset();
  if (master)
    FMaster = std::make_unique<TMasterLink>(master->DisplayName(), master, *this);
}

void TJsonDataSet::MasterChanged(TDataSet&) {
  if (!Active() || Destroying())
    return;
  // Tells InternalClose to keep the fields during the reopening. The flag is cleared on an
  // exception too, or a later real close would keep them.
  FFollowing = true;
  try {
    Reopen();
  } catch (...) {
    FFollowing = false;
    throw;
  }
  FFollowing = false;
}

void TJsonDataSet::InternalOpen() {
  const TJsonNode& node = Node();
  // The window stays empty for a detail without a master or whose master has no current record.
  FFirst = FLast = 0;
  if (node.Master() == TJsonNode::kNoMaster) {
    FLast = node.RecordCount();
  } else if (const auto* master = FMaster ? static_cast<TJsonDataSet*>(FMaster->Master()) : nullptr;
             master && master->Active() && master->RecNo() > 0) {
    std::tie(FFirst, FLast) = node.RecordsOf(master->NodeRecord());
  }
  // Fields kept through a reopening are used again; adding them here once more would double the
  // list.
  if (FieldCount() > 0)
    return;
  for (size_t f = 0; f < node.Fields().size(); ++f) {
    const TJsonField& definition = node.Fields()[f];
    TField& field = AddField(definition.Name, definition.DataType);
    // Measured over the window at the time of the call, with 1 as the least width, so a detail's
    // width can change with its master.
    field.SetDisplayWidthSource([this, f] {
      size_t widest = 1;
      for (size_t record = FFirst; record < FLast; ++record)
        widest = std::max(widest, Utf8Length(FieldValueText(Node().Value(record, f))));
      return static_cast<int>(widest);
    });
  }
}

void TJsonDataSet::InternalClose() {
  if (!FFollowing)
    ClearFields();
}

TFieldValue TJsonDataSet::InternalValue(int recordIndex, int fieldIndex) const {
  return Node().Value(FFirst + static_cast<size_t>(recordIndex), static_cast<size_t>(fieldIndex));
}

size_t TJsonDataSet::NodeRecord() const {
  const int recNo = RecNo();
  if (recNo == 0)
    throw Exception(DisplayName() + ": Record not found");
  // Record numbers start at 1: with FFirst 4, RecNo 3 is node record 6, and GotoNodeRecord turns 6
  // back into 3.
  return FFirst + static_cast<size_t>(recNo - 1);
}

void TJsonDataSet::GotoNodeRecord(size_t record) {
  if (record < FFirst || record >= FLast)
    throw Exception(DisplayName() + ": Record not found");
  SetRecNo(static_cast<int>(record - FFirst) + 1);
}

TJsonDataSets::TJsonDataSets(std::shared_ptr<const TJsonData> data, TComponent* owner)
    : FData(std::move(data)) {
  for (size_t n = 0; n < FData->Nodes().size(); ++n) {
    auto* dataSet = new TJsonDataSet(owner, FData, n);
    const size_t master = FData->Nodes()[n].Master();
    if (master != TJsonNode::kNoMaster)
      dataSet->SetMaster(FItems[master]);
    FItems.push_back(dataSet);
  }
  // Masters come before their details, so that each detail opens on its master's record.
  for (TJsonDataSet* dataSet : FItems)
    dataSet->Open();
}

bool TJsonDataSets::Place(int64_t rowId) {
  const std::vector<TJsonNode>& nodes = FData->Nodes();
  size_t node = nodes.size();
  size_t record = 0;
  for (size_t n = 0; n < nodes.size() && node == nodes.size(); ++n) {
    // The range is checked before the cast, which would cut 4294967297 down to 1 and find a wrong
    // record.
    if (rowId > 0 && rowId <= UINT32_MAX && nodes[n].FindRow(static_cast<uint32_t>(rowId), record))
      node = n;
  }
  if (node == nodes.size())
    return false;
  // The records from the top down: each master's first, as its details follow it.
  std::vector<std::pair<size_t, size_t>> chain;
  for (size_t n = node;; n = nodes[n].Master()) {
    chain.emplace_back(n, record);
    if (nodes[n].Master() == TJsonNode::kNoMaster)
      break;
    record = nodes[n].MasterRecord(record);
  }
  for (auto step = chain.rbegin(); step != chain.rend(); ++step)
    FItems[step->first]->GotoNodeRecord(step->second);
  return true;
}

}  // namespace merivo
