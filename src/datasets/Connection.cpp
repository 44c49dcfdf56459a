/*
 * Common base code of a database connection: settings that can change only while it is
 * disconnected, and opening and closing. Queries enter and leave FClients through AddClient and
 * RemoveClient, and the derived class does the real work in DoConnect and DoDisconnect. Close
 * unprepares the queries before it disconnects.
 */
#include <merivo/datasets/Connection.h>

#include <vector>

#include <merivo/datasets/Query.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

TCustomConnection::~TCustomConnection() {
  // The derived connection has disconnected; its queries forget it.
  for (TCustomQuery* query : std::vector<TCustomQuery*>(FClients.begin(), FClients.end()))
    query->ConnectionGone(this);
}

void TCustomConnection::SetReadOnly(bool value) {
  // An unchanged value returns before the check, so setting it again while connected raises
  // nothing.
  if (value == FReadOnly)
    return;
  CheckDisconnected("ReadOnly");
  FReadOnly = value;
}

void TCustomConnection::SetQueryTimeLimit(int seconds) {
  if (seconds == FQueryTimeLimit)
    return;
  CheckDisconnected("QueryTimeLimit");
  // Both ends are allowed: 0 and kMaxQueryTimeLimit pass, while -1 throws and leaves the old
  // limit.
  if (seconds < 0 || seconds > kMaxQueryTimeLimit) {
    throw Exception(DisplayName() + ": QueryTimeLimit must be from 0 to " +
                    std::to_string(kMaxQueryTimeLimit) + " seconds, not " +
                    std::to_string(seconds));
  }
  FQueryTimeLimit = seconds;
}

void TCustomConnection::CheckDisconnected(const std::string& property) const {
  if (Connected())
    throw Exception(DisplayName() + ": Cannot change " + property + " while connected");
}

void TCustomConnection::Open() {
  if (!Connected())
    DoConnect();
}

void TCustomConnection::Close() {
  if (!Connected())
    return;
  // Unprepare takes each query off the list.
  const std::vector<TCustomQuery*> clients(FClients.begin(), FClients.end());
  // The loop walks a copy because RemoveClient erases from FClients, which would invalidate the
  // iterator standing on that query.
  for (TCustomQuery* query : clients)
    query->Unprepare();
  DoDisconnect();
}

void TCustomConnection::AddClient(TCustomQuery* query) {
  FClients.insert(query);
}

void TCustomConnection::RemoveClient(TCustomQuery* query) {
  FClients.erase(query);
}

void TCustomConnection::DefineProperties(TPropertyList& props) {
  TComponent::DefineProperties(props);
  props.AddBoolean(
      "ReadOnly", [this] { return FReadOnly; }, [this](bool v) { SetReadOnly(v); });
  props.AddInt(
      "QueryTimeLimit", [this] { return FQueryTimeLimit; }, [this](int v) { SetQueryTimeLimit(v); },
      0, kMaxQueryTimeLimit);
}

}  // namespace merivo
