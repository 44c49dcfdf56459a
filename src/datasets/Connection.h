#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include <merivo/framework/Classes.h>
#include <merivo/framework/Export.h>

namespace merivo {

class TCustomQuery;

// What every kind of database connection offers, so that hosts use SQLite and
// PostgreSQL alike: opening and closing, read-only use, the database's name for
// messages and the queries that run on it.
class MERIVO_EXPORT TCustomConnection : public TComponent {
 public:
  explicit TCustomConnection(TComponent* owner) : TComponent(owner) {}
  ~TCustomConnection() override;

  // Read-only: no statement run on the connection can change the database.
  bool ReadOnly() const { return FReadOnly; }
  // Exception while connected.
  void SetReadOnly(bool value);

  // The longest a query on the connection may run, in seconds; 0 is no limit. A query
  // that runs longer is stopped and fails. Exception while connected.
  static constexpr int kDefaultQueryTimeLimit = 300;
  static constexpr int kMaxQueryTimeLimit = 2'147'483;  // in milliseconds still an int
  int QueryTimeLimit() const { return FQueryTimeLimit; }
  void SetQueryTimeLimit(int seconds);

  // Where what the database has to say beside the results goes (the server's notices, the
  // connection's own warnings), one line at a time; without a handler, nowhere.
  void SetOnWarning(std::function<void(const std::string&)> handler) {
    FOnWarning = std::move(handler);
  }

  virtual bool Connected() const = 0;
  // Connects; does nothing when connected. Exception naming the database when it
  // cannot be reached.
  void Open();
  // Drops the prepared statements of the queries on it (their records stay) and
  // disconnects.
  void Close();

  // The database as messages name it: a file name, or a connection string whose
  // password is shown as "***".
  virtual std::string DatabaseText() const = 0;
  // A new query on this connection, owned by owner.
  virtual TCustomQuery* NewQuery(TComponent* owner) = 0;

  void DefineProperties(TPropertyList& props) override;

 protected:
  virtual void DoConnect() = 0;
  virtual void DoDisconnect() = 0;
  // Exception naming the connection and the property while connected.
  void CheckDisconnected(const std::string& property) const;
  void Warn(const std::string& text) const {
    if (FOnWarning)
      FOnWarning(text);
  }
  // The connection's name in messages: its Name, or its class name.
  std::string DisplayName() const { return Name().empty() ? ClassName() : Name(); }

 private:
  friend class TCustomQuery;
  void AddClient(TCustomQuery* query);
  void RemoveClient(TCustomQuery* query);

  bool FReadOnly = false;
  int FQueryTimeLimit = kDefaultQueryTimeLimit;
  std::function<void(const std::string&)> FOnWarning;
  std::unordered_set<TCustomQuery*> FClients;
};

}  // namespace merivo
