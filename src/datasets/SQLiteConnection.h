#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "datasets/Connection.h"
#include "datasets/SQLiteStatement.h"

struct sqlite3;

namespace merivo {

// A connection to a SQLite database file. Opened read-only, the file must exist and
// nothing can be written to it; opened read-write, a missing file is created.
// Every connection keeps SQLite's defensive mode on, extension loading, the FTS3
// tokenizer function and trusted schema off, and refuses the functions that reach
// memory, files or extensions; a read-only one lets statements only read.
class TSQLiteConnection : public TCustomConnection {
 public:
  explicit TSQLiteConnection(TComponent* owner);
  ~TSQLiteConnection() override;
  std::string ClassName() const override { return "TSQLiteConnection"; }

  const std::string& DatabaseName() const { return FDatabaseName; }
  // Exception while connected.
  void SetDatabaseName(const std::string& value);
  // How long a statement waits for a database another connection has locked, in
  // milliseconds (default 5000).
  int BusyTimeout() const { return FBusyTimeout; }
  // Exception while connected.
  void SetBusyTimeout(int value);

  bool Connected() const override { return FHandle != nullptr; }
  std::string DatabaseText() const override { return FDatabaseName; }
  TCustomQuery* NewQuery(TComponent* owner) override;

  // Runs statements that return no rows, connecting first when needed; Exception
  // with SQLite's message and the statements when one fails.
  void ExecSQL(const std::string& sql);
  // Prepares the first statement of sql, connecting first when needed; with onlyRead
  // (as on a read-only connection) statements that change the connection, such as
  // ATTACH or setting a pragma, are refused. Exception with SQLite's message (or the
  // refusal) and the query when it does not prepare or is empty.
  TSQLiteStatement Prepare(const std::string& sql, bool onlyRead = false);
  // Why the authorizer refused the statement last prepared; empty when it did not.
  const std::string& Refusal() const { return FRefusal; }

  // A query's run against the time limit: while it lives, a statement running past
  // QueryTimeLimit (counted from its making) is interrupted, and Passed says so.
  class TTimeLimit {
   public:
    explicit TTimeLimit(TSQLiteConnection& connection);
    ~TTimeLimit() { FConnection.FDeadline.reset(); }
    TTimeLimit(const TTimeLimit&) = delete;
    TTimeLimit& operator=(const TTimeLimit&) = delete;
    bool Passed() const { return FConnection.FOverTime; }

   private:
    TSQLiteConnection& FConnection;
  };

  void DefineProperties(TPropertyList& props) override;

 protected:
  void DoConnect() override;
  void DoDisconnect() override;

 private:
  // SQLite's progress handler: interrupts a statement once the deadline has passed.
  static int Progress(void* self);
  static int Authorize(void* self, int action, const char* arg1, const char* arg2,
                       const char* database, const char* trigger);
  // The message for a failed call on the handle: the refusal when the authorizer gave one
  // (every call clears it first).
  std::string ErrorText() const;

  struct TCloser {
    void operator()(sqlite3* handle) const;
  };
  std::string FDatabaseName;
  int FBusyTimeout = 5000;
  bool FOnlyRead = false;
  std::string FRefusal;
  std::optional<std::chrono::steady_clock::time_point> FDeadline;
  bool FOverTime = false;
  std::unique_ptr<sqlite3, TCloser> FHandle;
};

}  // namespace merivo
