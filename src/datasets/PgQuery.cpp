#include <merivo/datasets/PgQuery.h>

#include <poll.h>

#include <cerrno>
#include <charconv>
#include <chrono>

#include <merivo/datasets/PgCancelOnSignal.h>
#include <merivo/datasets/PgColumns.h>
#include <merivo/datasets/PgLibrary.h>
#include <merivo/datasets/PgRefusedFunctions.h>
#include <merivo/datasets/PgStatementText.h>
#include <merivo/datasets/QueryMessages.h>

namespace merivo {

namespace {

// The SQLSTATE of a write that a read-only transaction refused.
constexpr const char* kReadOnlyTransaction = "25006";

// The server's message of a failed result, without its severity and line ends; a write
// refused in a read-only transaction is called refused, as on every connection.
std::string ResultError(const PGresult* result, const TPgConnection& connection) {
  // There may be no result, or one without this field, as when the connection broke; the
  // connection's own error text is used then.
  const char* primary =
      result ? Libpq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (!primary)
    return connection.ErrorText();
  const char* state = Libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
  // The code is compared rather than the message, whose wording depends on the server's language
  // setting.
  const bool refused = state && std::string(state) == kReadOnlyTransaction;
  return (refused ? "refused: " : "") + connection.Hidden(primary);
}

// A parameter's value as PostgreSQL reads it; null stays null.
const char* ParamText(const TFieldValue& value, std::string& text) {
  // libpq takes a null pointer in the value array as SQL NULL; an empty string stays an empty
  // value.
  if (std::holds_alternative<std::monostate>(value))
    return nullptr;
  if (const auto* real = std::get_if<double>(&value)) {
    // Every digit, so that the server reads the same number.
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double:
    // 0.1 is sent as 0.1. That is at most 24 characters, so it fits the buffer. No terminating
    // zero is written, hence the end pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, *real).ptr;
    text.assign(buffer, end);
  } else if (const auto* boolean = std::get_if<bool>(&value)) {
    text = *boolean ? "true" : "false";
  } else {
    text = FieldValueText(value);
  }
  // The pointer leads into the caller's string, which must stay alive and unchanged until the
  // statement has been sent.
  return text.c_str();
}

// The SQLSTATE of a statement the server stopped: its statement_timeout or a cancel request.
constexpr const char* kQueryCanceled = "57014";

// Waits until a result can be read without waiting, or until the deadline: false then.
bool AwaitResult(PGconn* handle, std::chrono::steady_clock::time_point deadline) {
  while (Libpq().PQisBusy(handle)) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd socket{Libpq().PQsocket(handle), POLLIN, 0};
    const int ready = ::poll(&socket, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    // A failure to read leaves the reason for PQgetResult to report.
    if (ready > 0 && !Libpq().PQconsumeInput(handle))
      return true;
    if (ready < 0 && errno != EINTR)
      return true;
  }
  return true;
}

// Only a request to the server: the caller must still read the results to their end. If it fails,
// the remaining rows simply arrive and are dropped by Fetch.
void Cancel(PGconn* handle) {
  PGcancel* cancel = Libpq().PQgetCancel(handle);
  if (!cancel)
    return;
  char error[256];
  Libpq().PQcancel(cancel, error, sizeof error);
  Libpq().PQfreeCancel(cancel);
}

}  // namespace

TPgQuery::TPgQuery(TComponent* owner) : TCustomQuery(owner) {}

// Unprepare calls the virtual InternalUnprepare, which reaches this class only while its
// destructor has not finished; from the base destructor it would be too late.
TPgQuery::~TPgQuery() {
  BeginDestroy();
  Unprepare();
}

// Needs a connection to be set, since the message reads its name; Prepare refuses a query without
// one before InternalPrepare or InternalExecute is reached.
TPgConnection& TPgQuery::PgConnection() const {
  auto* connection = dynamic_cast<TPgConnection*>(Connection());
  if (!connection) {
    throw Exception(DisplayName() + ": the connection " + Connection()->Name() +
                    " is not a PostgreSQL connection");
  }
  return *connection;
}

void TPgQuery::InternalPrepare(const std::string& sql, std::vector<std::string>& paramNames) {
  TPgConnection& connection = PgConnection();
  TPgStatementText text = PgStatementText(sql);
  if (text.MoreStatements)
    throw Exception(Who() + kOneStatementOnly + InQuery(sql));
  if (const std::string function = PgRefusedFunction(text.Names);
      !function.empty() && MustOnlyRead()) {
    throw Exception(Who() + kReadOnlyRefusal + ": it calls " + function + InQuery(sql));
  }
  const std::string name = connection.NewStatementName();
  const TPgResult prepared(Libpq().PQprepare(connection.Handle(), name.c_str(), text.Text.c_str(),
                                             static_cast<int>(text.ParamNames.size()), nullptr));
  if (Libpq().PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
    throw Exception(Who() + ResultError(prepared.get(), connection) + InQuery(sql));
  FStatementName = name;
  FSQLText = sql;

  const TPgResult described(Libpq().PQdescribePrepared(connection.Handle(), name.c_str()));
  if (Libpq().PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
    const std::string message = ResultError(described.get(), connection);
    InternalUnprepare();
    throw Exception(Who() + message + InQuery(sql));
  }
  const int count = Libpq().PQnfields(described.get());
  if (count == 0) {
    InternalUnprepare();
    throw Exception(Who() + kReturnsNoRows + InQuery(sql));
  }
  FColumns.clear();
  FTypes.clear();
  for (int c = 0; c < count; ++c) {
    const unsigned int type = Libpq().PQftype(described.get(), c);
    FTypes.push_back(type);
    FColumns.push_back({Libpq().PQfname(described.get(), c), PgFieldType(type),
                        PgDeclaredSize(type, Libpq().PQfmod(described.get(), c))});
  }
  paramNames = std::move(text.ParamNames);
}

void TPgQuery::InternalUnprepare() {
  if (FStatementName.empty())
    return;
  auto* connection = dynamic_cast<TPgConnection*>(Connection());
  // A connection that is gone or in a failed transaction drops the statement itself.
  if (connection && connection->Connected() &&
      Libpq().PQtransactionStatus(connection->Handle()) == PQTRANS_IDLE) {
    const TPgResult result(
        Libpq().PQexec(connection->Handle(), ("DEALLOCATE " + FStatementName).c_str()));
  }
  FStatementName.clear();
}

std::string TPgQuery::Fetch(const std::vector<TFieldValue>& paramValues, TQueryResult& result) {
  TPgConnection& connection = PgConnection();
  PGconn* handle = connection.Handle();
  std::vector<std::string> texts(paramValues.size());
  std::vector<const char*> values;
  for (size_t i = 0; i < paramValues.size(); ++i)
    values.push_back(ParamText(paramValues[i], texts[i]));
  // Past the time limit the server is asked to stop the statement, should its own
  // statement_timeout not have done so (a query may have changed it). The server counts
  // from when the statement reaches it, by its own clock: a statement it cancelled within
  // a little of the limit ran into that timeout.
  const int64_t limit = connection.TimeLimit();
  const auto started = std::chrono::steady_clock::now();
  constexpr std::chrono::milliseconds kClockSlack{100};
  bool overTime = false;
  auto timedOut = [&](const PGresult* failed) {
    const char* state = Libpq().PQresultErrorField(failed, PG_DIAG_SQLSTATE);
    return overTime || (limit > 0 && state && std::string(state) == kQueryCanceled &&
                        std::chrono::steady_clock::now() - started + kClockSlack >=
                            std::chrono::milliseconds(limit));
  };
  if (!Libpq().PQsendQueryPrepared(handle, FStatementName.c_str(), static_cast<int>(values.size()),
                                   values.data(), nullptr, nullptr, 0)) {
    return connection.ErrorText();
  }
  Libpq().PQsetSingleRowMode(handle);
  const TCancelOnSignal cancelOnSignal(handle);

  // Every result is read, so the connection is ready for the next statement.
  std::string failure;
  while (true) {
    if (limit > 0 && !overTime &&
        !AwaitResult(handle, started + std::chrono::milliseconds(limit))) {
      overTime = true;
      Cancel(handle);
    }
    PGresult* raw = Libpq().PQgetResult(handle);
    if (!raw)
      break;
    const TPgResult row(raw);
    const ExecStatusType status = Libpq().PQresultStatus(raw);
    if (status == PGRES_SINGLE_TUPLE && failure.empty()) {
      TRecord record;
      record.reserve(FColumns.size());
      for (size_t c = 0; c < FColumns.size(); ++c) {
        const int column = static_cast<int>(c);
        if (Libpq().PQgetisnull(raw, 0, column)) {
          record.emplace_back(std::monostate());
        } else {
          const std::string text(Libpq().PQgetvalue(raw, 0, column),
                                 static_cast<size_t>(Libpq().PQgetlength(raw, 0, column)));
          record.push_back(PgFieldValue(text, FTypes[c], FColumns[c].DataType));
        }
      }
      try {
        result.AddRecord(std::move(record));
      } catch (const Exception& e) {
        failure = e.Message();
        Cancel(handle);
      }
    } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failure.empty()) {
      failure = Who() + (timedOut(raw) ? OverTimeLimit(limit) : ResultError(raw, connection)) +
                InQuery(FSQLText);
    }
  }
  return failure;
}

void TPgQuery::InternalExecute(const std::vector<TFieldValue>& paramValues, TQueryResult& result) {
  TPgConnection& connection = PgConnection();
  result.Columns() = FColumns;
  const bool onlyRead = MustOnlyRead();
  if (onlyRead) {
    if (Libpq().PQtransactionStatus(connection.Handle()) != PQTRANS_IDLE) {
      throw Exception(Who() + "a read-only query cannot run in a transaction that is open" +
                      InQuery(FSQLText));
    }
    connection.Command("BEGIN READ ONLY");
  }
  const std::string failure = Fetch(paramValues, result);
  if (onlyRead)
    connection.Command(failure.empty() ? "COMMIT" : "ROLLBACK");
  connection.KeepStandardStrings(Who(), FSQLText);
  if (!failure.empty())
    throw Exception(failure);
}

}  // namespace merivo
