#include "datasets/DataSetClasses.h"

#include "datasets/MemDataSet.h"
#include "datasets/PgConnection.h"
#include "datasets/PgQuery.h"
#include "datasets/SQLiteConnection.h"
#include "datasets/SQLiteQuery.h"
#include "framework/FormFiles.h"

namespace merivo {

namespace {

template <class T>
TComponentClass ClassOf(const char* name) {
  return {name, [](TComponent* owner) -> TComponent* { return new T(owner); }};
}

}  // namespace

void RegisterDataSetClasses() {
  RegisterClass(ClassOf<TMemDataSet>("TMemDataSet"));
  RegisterClass(ClassOf<TSQLiteConnection>("TSQLiteConnection"));
  RegisterClass(ClassOf<TSQLiteQuery>("TSQLiteQuery"));
  RegisterClass(ClassOf<TPgConnection>("TPgConnection"));
  RegisterClass(ClassOf<TPgQuery>("TPgQuery"));
}

}  // namespace merivo
