#include "datasets/PgConnection.h"

#include <charconv>

#include "datasets/PgConnectionString.h"
#include "datasets/PgLibrary.h"
#include "datasets/PgQuery.h"
#include "datasets/QueryMessages.h"
#include "framework/TypInfo.h"

namespace merivo {

namespace {

// The session as the queries read it: ISO dates, money in the "C" locale, text in UTF-8.
constexpr const char* kSessionSettings =
    "SET DateStyle = ISO, YMD; SET IntervalStyle = postgres; SET lc_monetary = 'C'; "
    "SET client_encoding = 'UTF8'";

// A URI's percent-encoded text as libpq reads it.
std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned int byte = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16).ptr ==
            text.data() + i + 3) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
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
  const std::string password = PgPassword(FConnectionString);
  for (const std::string& secret : {password, PercentDecoded(password)}) {
    if (secret.empty())
      continue;
    for (size_t p = result.find(secret); p != std::string::npos; p = result.find(secret, p + 3)) {
      result.replace(p, secret.size(), "***");
    }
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
  std::unique_ptr<pg_conn, TCloser> handle(Libpq().PQconnectdb(FConnectionString.c_str()));
  FHandle = std::move(handle);
  if (!FHandle || Libpq().PQstatus(FHandle.get()) != CONNECTION_OK) {
    const std::string reason = FHandle ? ErrorText() : "out of memory";
    FHandle.reset();
    throw Exception("Cannot connect to " + DatabaseText() + ": " + reason);
  }
  try {
    std::string settings = kSessionSettings;
    if (ReadOnly())
      settings += "; SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";
    settings += "; SET statement_timeout = " + std::to_string(FStatementTimeout);
    Command(settings);
  } catch (...) {
    FHandle.reset();
    throw;
  }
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
  props.AddInteger(
      "StatementTimeout", [this] { return FStatementTimeout; },
      [this](int64_t v) { SetStatementTimeout(static_cast<int>(v)); });
}

}  // namespace merivo
