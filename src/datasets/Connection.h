#pragma once

#include <string>
#include <unordered_set>

#include "framework/Classes.h"

namespace merivo {

class TCustomQuery;

// What every kind of database connection offers, so that hosts use SQLite and
// PostgreSQL alike: opening and closing, read-only use, the database's name for
// messages and the queries that run on it.
class TCustomConnection : public TComponent {
 public:
  explicit TCustomConnection(TComponent* owner) : TComponent(owner) {}
  ~TCustomConnection() override;

  // Read-only: no statement run on the connection can change the database.
  bool ReadOnly() const { return FReadOnly; }
  // Exception while connected.
  void SetReadOnly(bool value);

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
  // The connection's name in messages: its Name, or its class name.
  std::string DisplayName() const { return Name().empty() ? ClassName() : Name(); }

 private:
  friend class TCustomQuery;
  void AddClient(TCustomQuery* query);
  void RemoveClient(TCustomQuery* query);

  bool FReadOnly = false;
  std::unordered_set<TCustomQuery*> FClients;
};

}  // namespace merivo
