#pragma once

#include <string>
#include <utility>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// The values of a query's named parameters (:NAME in its text), by name without
// regard to case. Values for names the query does not use are kept and ignored, so
// one set of values can serve several queries.
class MERIVO_EXPORT TParams {
 public:
  // Sets the value of the parameter of that name, adding it when new.
  void SetValue(const std::string& name, TFieldValue value);
  // The value of the parameter of that name, or null when none is set.
  const TFieldValue* Find(const std::string& name) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::pair<std::string, TFieldValue>> FItems;
};

}  // namespace merivo
