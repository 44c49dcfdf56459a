#include <merivo/datasets/PgConnection.h>

#include <algorithm>

#include <merivo/datasets/PgConnectionString.h>
#include <merivo/datasets/PgLibrary.h>
#include <merivo/datasets/PgQuery.h>
#include <merivo/datasets/QueryMessages.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

namespace {

// The session as the queries read it: ISO dates, money in the "C" locale, text in UTF-8,
// backslashes in standard strings as plain characters.
constexpr const char* kSessionSettings =
    "SET DateStyle = ISO, YMD; SET IntervalStyle = postgres; SET lc_monetary = 'C'; "
    "SET client_encoding = 'UTF8'; SET standard_conforming_strings = on";

bool IsOn(const char* value) {
  return value && std::string(value) == "on";
}

}  // namespace

void TPgResultCloser::operator()(pg_result* result) const {
  Libpq().PQclear(result);
}

void TPgConnection::TCloser::operator()(pg_conn* handle) const {
  Libpq().PQfinish(handle);
}

TPgConnection::TPgConnection(TComponent* owner) : TCustomConnection(owner) {}

TPgConnection::~TPgConnection() {
  // Queries look at the removal of their connection by class.
  BeginDestroy();
  Close();
}

void TPgConnection::SetConnectionString(const std::string& value) {
  if (value == FConnectionString)
    return;
  CheckDisconnected("ConnectionString");
  FConnectionString = value;
}

void TPgConnection::SetStatementTimeout(int value) {
  if (value == FStatementTimeout)
    return;
  CheckDisconnected("StatementTimeout");
  FStatementTimeout = value;
}

int64_t TPgConnection::TimeLimit() const {
  const int64_t query = int64_t{QueryTimeLimit()} * 1000;
  if (query == 0 || FStatementTimeout == 0)
    return std::max<int64_t>(query, FStatementTimeout);
  return std::min<int64_t>(query, FStatementTimeout);
}

std::string TPgConnection::DatabaseText() const {
  return PgMaskedPassword(FConnectionString);
}

TCustomQuery* TPgConnection::NewQuery(TComponent* owner) {
  auto* query = new TPgQuery(owner);
  query->SetConnection(this);
  return query;
}

std::string TPgConnection::Hidden(const std::string& message) const {
  std::string result = message;
  for (const std::string& secret : PgSecrets(FConnectionString)) {
    for (size_t p = result.find(secret); p != std::string::npos; p = result.find(secret, p + 3))
      result.replace(p, secret.size(), "***");
  }
  return result;
}

std::string TPgConnection::ErrorText() const {
  std::string message = Libpq().PQerrorMessage(FHandle.get());
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return Hidden(message);
}

void TPgConnection::DoConnect() {
  if (FConnectionString.empty())
    throw Exception(DisplayName() + ": No connection string is set");
  std::unique_ptr<pg_conn, TCloser> handle(
      Libpq().PQconnectdb(PgLibpqForm(FConnectionString).c_str()));
  FHandle = std::move(handle);
  if (!FHandle || Libpq().PQstatus(FHandle.get()) != CONNECTION_OK) {
    const std::string reason = FHandle ? ErrorText() : "out of memory";
    FHandle.reset();
    throw Exception("Cannot connect to " + DatabaseText() + ": " + reason);
  }
  Libpq().PQsetNoticeReceiver(FHandle.get(), &TPgConnection::OnNotice, this);
  try {
    std::string settings = kSessionSettings;
    if (ReadOnly())
      settings += "; SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";
    settings += "; SET statement_timeout = " + std::to_string(TimeLimit());
    Command(settings);
  } catch (...) {
    FHandle.reset();
    throw;
  }
  if (ReadOnly() && IsOn(Libpq().PQparameterStatus(FHandle.get(), "is_superuser"))) {
    const char* role = Libpq().PQparameterStatus(FHandle.get(), "session_authorization");
    Warn("the PostgreSQL role " + std::string(role ? role : "") +
         " is a superuser, which a read-only transaction does not hold back: connect as a role "
         "with only SELECT rights");
  }
}

void TPgConnection::OnNotice(void* self, const PGresult* notice) {
  const auto& connection = *static_cast<const TPgConnection*>(self);
  const char* severity = Libpq().PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
  const char* primary = Libpq().PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  connection.Warn("PostgreSQL " + std::string(severity ? severity : "NOTICE") + ": " +
                  connection.Hidden(primary ? primary : ""));
}

void TPgConnection::KeepStandardStrings(const std::string& who, const std::string& sql) {
  if (IsOn(Libpq().PQparameterStatus(FHandle.get(), "standard_conforming_strings")))
    return;
  Command("SET standard_conforming_strings = on");
  throw Exception(who +
                  "refused: the query turned standard_conforming_strings off, which must "
                  "stay on (read-only)" +
                  InQuery(Hidden(sql)));
}

void TPgConnection::DoDisconnect() {
  FHandle.reset();
}

std::string TPgConnection::NewStatementName() {
  return "merivo_" + std::to_string(++FStatementCount);
}

TPgResult TPgConnection::Command(const std::string& sql) {
  TPgResult result(Libpq().PQexec(FHandle.get(), sql.c_str()));
  const ExecStatusType status = Libpq().PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw Exception(ErrorText() + InQuery(Hidden(sql)));
  return result;
}

void TPgConnection::ExecSQL(const std::string& sql) {
  Open();
  Command(sql);
}

void TPgConnection::DefineProperties(TPropertyList& props) {
  TCustomConnection::DefineProperties(props);
  props.AddString(
      "ConnectionString", [this] { return PgWithoutPassword(FConnectionString); },
      [this](const std::string& v) { SetConnectionString(v); });
  props.AddInt(
      "StatementTimeout", [this] { return FStatementTimeout; },
      [this](int v) { SetStatementTimeout(v); });
}

}  // namespace merivo
