#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <merivo/datasets/Connection.h>
#include <merivo/datasets/SQLiteImage.h>
#include <merivo/datasets/SQLiteStatement.h>
#include <merivo/framework/Export.h>

#include <merivo/framework/Export.h>

struct sqlite3;

namespace merivo {

// Turns off SQLite's count of the memory it uses, for the whole process: the count takes
// one lock of the process at every allocation of every connection, on which reports made
// on many threads at once (a batch's workers, a service's requests) queue. Has effect only
// before the process first uses SQLite; the count then reads 0.
void StopSQLiteMemoryCount();

// A connection to a SQLite database file. Opened read-only, the file must exist and
// nothing can be written to it; opened read-write, a missing file is created. A connection
// given an image (SetImage) reads that database in memory instead, read-only.
// Every connection keeps SQLite's defensive mode on, extension loading, the FTS3
// tokenizer function and trusted schema off, and refuses the functions that reach
// memory, files or extensions; a read-only one lets statements only read.
class MERIVO_EXPORT TSQLiteConnection : public TCustomConnection {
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
  // The database in memory the connection reads in place of a file; null for none.
  // Exception while connected.
  void SetImage(std::shared_ptr<TSQLiteImage> image);

  bool Connected() const override { return FHandle != nullptr; }
  std::string DatabaseText() const override { return FImage ? FImage->Name() : FDatabaseName; }
  TCustomQuery* NewQuery(TComponent* owner) override;

  // Runs statements that return no rows, connecting first when needed; Exception
  // with SQLite's message and the statements when one fails.
  void ExecSQL(const std::string& sql);
  // Prepares the first statement of sql, connecting first when needed; with onlyRead
  // (as on a read-only connection) statements that change the connection, such as
  // ATTACH or setting a pragma, are refused. Exception with SQLite's message (or the
  // refusal) and the query when it does not prepare or is empty.
  TSQLiteStatement Prepare(const std::string& sql, bool onlyRead = false);
  // Reading in one transaction: from BeginRead to EndRead the statements of the
  // connection read the database as it was when the first of them read it, and the file
  // is locked once for them all rather than once per statement (another connection's
  // commit waits for the end, as long as its busy timeout lets it). Calls nest;
  // BeginRead connects first when needed. A host reads a report's data so. An image never
  // changes: it is read as it is, without a transaction, and not connected to before its
  // first statement.
  void BeginRead();
  void EndRead();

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
  // The handle of a new connection to the file, or to the image.
  std::unique_ptr<sqlite3, TCloser> OpenFile() const;
  std::unique_ptr<sqlite3, TCloser> OpenImage() const;

  std::string FDatabaseName;
  std::shared_ptr<TSQLiteImage> FImage;
  int FBusyTimeout = 5000;
  bool FOnlyRead = false;
  // BeginRead calls not yet ended, and whether the connection runs its own statement
  // (BEGIN, COMMIT), which the authorizer lets through.
  int FReads = 0;
  bool FOwnStatement = false;
  std::string FRefusal;
  std::optional<std::chrono::steady_clock::time_point> FDeadline;
  bool FOverTime = false;
  std::unique_ptr<sqlite3, TCloser> FHandle;
};

}  // namespace merivo
