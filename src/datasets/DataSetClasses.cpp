/*
 * Gives the framework one factory for each dataset, connection and query class listed here, so
 * that a class can be created from its name alone.
 */
#include <merivo/datasets/DataSetClasses.h>

#include <merivo/datasets/MemDataSet.h>
#include <merivo/datasets/PgConnection.h>
#include <merivo/datasets/PgQuery.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/FormFiles.h>

namespace merivo {

namespace {

// T needs a constructor that takes the owner; the name is passed separately and is not checked
// against T.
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
