#pragma once

#include <memory>
#include <string>

#include "datasets/SQLiteStatement.h"
#include "framework/Classes.h"

struct sqlite3;

namespace merivo {

// A connection to a SQLite database file. Opened read-only, the file must exist
// and nothing can be written to it; opened read-write, a missing file is created.
class TSQLiteConnection : public TComponent {
 public:
  explicit TSQLiteConnection(TComponent* owner);
  ~TSQLiteConnection() override;
  std::string ClassName() const override { return "TSQLiteConnection"; }

  const std::string& DatabaseName() const { return FDatabaseName; }
  // Exception while connected.
  void SetDatabaseName(const std::string& value);
  bool ReadOnly() const { return FReadOnly; }
  // Exception while connected.
  void SetReadOnly(bool value);

  bool Connected() const { return FHandle != nullptr; }
  // Exception naming the file when it cannot be opened as a database.
  void Open();
  void Close();

  // Runs statements that return no rows, connecting first when needed; Exception
  // with SQLite's message and the statements when one fails.
  void ExecSQL(const std::string& sql);
  // Prepares the first statement of sql, connecting first when needed; Exception
  // with SQLite's message and the query when it does not prepare or is empty.
  TSQLiteStatement Prepare(const std::string& sql);

  void DefineProperties(TPropertyList& props) override;

 private:
  void CheckDisconnected(const std::string& property) const;

  struct TCloser {
    void operator()(sqlite3* handle) const;
  };
  std::string FDatabaseName;
  bool FReadOnly = false;
  std::unique_ptr<sqlite3, TCloser> FHandle;
};

}  // namespace merivo
