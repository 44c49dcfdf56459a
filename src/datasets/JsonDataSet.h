#pragma once

#include <memory>
#include <string>
#include <vector>

#include <merivo/datasets/JsonData.h>
#include <merivo/datasets/MasterLink.h>
#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// A dataset over one dataset of JSON data (a TJsonNode). A detail follows the current
// record of its master, another TJsonDataSet of the node's master (see TMasterLink): it
// holds the elements of that record's member, and none while its master has no current
// record. Its fields stay the same objects however its master moves.
class MERIVO_EXPORT TJsonDataSet : public TDataSet, public IDetailDataSet {
 public:
  TJsonDataSet(TComponent* owner, std::shared_ptr<const TJsonData> data, size_t node);
  ~TJsonDataSet() override;
  std::string ClassName() const override { return "TJsonDataSet"; }
  // The dataset's name in the data.
  std::string DisplayName() const override { return Node().Name(); }

  const TJsonNode& Node() const { return FData->Nodes()[FNode]; }
  // For a detail: the dataset of the master's node it follows. Set while closed.
  void SetMaster(TJsonDataSet* master);
  // The record of the node the current record is; Exception when there is none.
  size_t NodeRecord() const;
  // Makes the node's record current: it must be one this dataset holds now.
  void GotoNodeRecord(size_t record);

 protected:
  void MasterChanged(TDataSet& master) override;
  void InternalOpen() override;
  void InternalClose() override;
  int InternalRecordCount() const override { return static_cast<int>(FLast - FFirst); }
  TFieldValue InternalValue(int recordIndex, int fieldIndex) const override;

 private:
  std::shared_ptr<const TJsonData> FData;
  size_t FNode;
  std::unique_ptr<TMasterLink> FMaster;
  // The node's records the dataset holds: [FFirst, FLast).
  size_t FFirst = 0;
  size_t FLast = 0;
  // While the master moves, the dataset keeps its fields as it reads its records anew.
  bool FFollowing = false;
};

// The datasets of JSON data, one for each of its nodes, owned by owner: each detail
// follows its master, and all of them are open.
class MERIVO_EXPORT TJsonDataSets {
 public:
  TJsonDataSets(std::shared_ptr<const TJsonData> data, TComponent* owner);

  const std::vector<TJsonDataSet*>& Items() const { return FItems; }
  // Makes the record of the SQL tables' row rowId (its column _row) current in its
  // dataset, and each master's record it belongs to current in the master's; false, with
  // nothing moved, when no record has that number.
  bool Place(int64_t rowId);

 private:
  std::shared_ptr<const TJsonData> FData;
  std::vector<TJsonDataSet*> FItems;
};

}  // namespace merivo
