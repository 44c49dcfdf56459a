#pragma once

#include <memory>
#include <string>

#include <merivo/datasets/Connection.h>
#include <merivo/framework/Export.h>

struct pg_conn;
struct pg_result;

namespace merivo {

// A result of libpq's, cleared when it goes.
struct MERIVO_EXPORT TPgResultCloser {
  void operator()(pg_result* result) const;
};
using TPgResult = std::unique_ptr<pg_result, TPgResultCloser>;

// A connection to a PostgreSQL server through libpq. The connection string is a
// URI (postgresql://user@host/db?...) or keyword=value pairs, passed to libpq as it
// is; a password in it is never shown (messages show "***") nor stored in form files
// (libpq's PGPASSWORD and ~/.pgpass supply it). A read-only connection runs every
// statement in a read-only transaction.
class MERIVO_EXPORT TPgConnection : public TCustomConnection {
 public:
  explicit TPgConnection(TComponent* owner);
  ~TPgConnection() override;
  std::string ClassName() const override { return "TPgConnection"; }

  const std::string& ConnectionString() const { return FConnectionString; }
  // Exception while connected.
  void SetConnectionString(const std::string& value);
  // The longest a statement may run, in milliseconds, after which the server stops
  // it; 0, the default, is no limit beyond QueryTimeLimit. Exception while connected.
  int StatementTimeout() const { return FStatementTimeout; }
  void SetStatementTimeout(int value);
  // The limit a statement runs under, in milliseconds: the shorter of StatementTimeout and
  // QueryTimeLimit; 0 for none.
  int64_t TimeLimit() const;

  bool Connected() const override { return FHandle != nullptr; }
  std::string DatabaseText() const override;
  TCustomQuery* NewQuery(TComponent* owner) override;

  // Runs statements, connecting first when needed; Exception with the server's
  // message and the statements when one fails.
  void ExecSQL(const std::string& sql);

  // For queries: the handle, a statement name not used before on this connection,
  // the result of a command (Exception with the server's message when it fails), and
  // a message of libpq's with the password hidden.
  pg_conn* Handle() const { return FHandle.get(); }
  std::string NewStatementName();
  TPgResult Command(const std::string& sql);
  std::string ErrorText() const;
  std::string Hidden(const std::string& message) const;
  // After a statement: Exception refusing it (naming who and the query) when it turned
  // standard_conforming_strings off, which is set on again; the doubling of quotes in
  // values put into queries relies on it.
  void KeepStandardStrings(const std::string& who, const std::string& sql);

  void DefineProperties(TPropertyList& props) override;

 protected:
  void DoConnect() override;
  void DoDisconnect() override;

 private:
  static void OnNotice(void* self, const pg_result* notice);

  struct TCloser {
    void operator()(pg_conn* handle) const;
  };
  std::string FConnectionString;
  int FStatementTimeout = 0;
  int FStatementCount = 0;
  std::unique_ptr<pg_conn, TCloser> FHandle;
};

}  // namespace merivo
