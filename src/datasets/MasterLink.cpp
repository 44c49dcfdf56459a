/*
 * Attaches a detail to its master dataset and looks up fields of the master by name on demand.
 */
#include <merivo/datasets/MasterLink.h>

namespace merivo {

TMasterLink::TMasterLink(std::string name, TDataSet* master, IDetailDataSet& detail)
    : FName(std::move(name)), FDetail(detail) {
  SetDataSet(master);
}

TFieldValue TMasterLink::Value(const std::string& fieldName) const {
  const TDataSet* master = Master();
  // Tested before the lookup, so a closed master gives null even for an unknown field.
  if (!master || !master->Active())
    return std::monostate();
  const TField* field = master->FindField(fieldName);
  if (!field) {
    throw Exception("the master " + FName + " has no field " + fieldName);
  }
  return field->Value();
}

}  // namespace merivo
