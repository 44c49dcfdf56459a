#pragma once

#include <string>

#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// A dataset that follows the current record of other datasets, its masters: a query whose
// parameters :MASTER.FIELD take a field of a master's current record and that runs again
// when that record changes; or any other data source whose records depend on a master's
// record (records of JSON data, say, that are the elements of an array inside the
// master's current element).
class MERIVO_EXPORT IDetailDataSet {
 public:
  virtual ~IDetailDataSet() = default;
  // The record of the master may have changed: see TMasterLink.
  virtual void MasterChanged(TDataSet& master) = 0;
};

// The link of a detail to one master, which the detail knows under a name (the name in
// its parameters, CUST in :CUST.ID). The contract between the three:
// - The link watches the master's cursor and calls the detail's MasterChanged after the
//   master has moved to another record, has been opened or closed, or has had its
//   controls enabled again after a walk that moved it (while they are disabled, as
//   during a walk that must not disturb what follows the master, nothing is told).
//   Each change is told once, on the thread that moved the master, after the move.
// - The detail, when told, reads what it needs of the master's current record (Value)
//   and shows its own records anew, on its first record; a closed detail does nothing
//   and reads the master when it is opened. Showing its records anew is a change of its
//   own record, so the details of a detail follow in turn.
// - A master without a current record (closed or empty) gives null for every field.
// - The master neither owns nor knows its details beyond the link: destroying either
//   ends the link, and the detail then reads null from it.
class MERIVO_EXPORT TMasterLink final : public TDataLink {
 public:
  TMasterLink(std::string name, TDataSet* master, IDetailDataSet& detail);

  const std::string& Name() const { return FName; }
  TDataSet* Master() const { return DataSet(); }
  // The value of a field of the master's current record: null when the master is gone,
  // closed or empty; Exception naming the master and the field when it has no such field.
  TFieldValue Value(const std::string& fieldName) const;

 protected:
  void RecordChanged() override { FDetail.MasterChanged(*DataSet()); }

 private:
  std::string FName;
  IDetailDataSet& FDetail;
};

}  // namespace merivo
