/*
 * Runs one prepared statement on a PostgreSQL connection and streams its rows into a size-limited
 * result. InternalPrepare has the server parse and describe the text, and keeps the statement's
 * name, columns and type numbers. InternalExecute needs these, wraps the run in a read-only
 * transaction when required and leaves sending and reading to Fetch. Fetch returns a server error
 * or a passed limit as text instead of throwing it, so that the transaction can be ended before
 * the exception leaves.
 */
#include "datasets/PgQuery.h"

#include <charconv>

#include "datasets/PgColumns.h"
#include "datasets/PgLibrary.h"
#include "datasets/PgStatementText.h"
#include "datasets/QueryMessages.h"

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
  const std::string name = connection.NewStatementName();
  // The null leaves the parameter types to the server, which infers them from their place in the
  // query: in ID = :ID the parameter takes the type of the column.
  const TPgResult prepared(Libpq().PQprepare(connection.Handle(), name.c_str(), text.Text.c_str(),
                                             static_cast<int>(text.ParamNames.size()), nullptr));
  if (Libpq().PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
    throw Exception(Who() + ResultError(prepared.get(), connection) + InQuery(sql));
  // Set only once the server has accepted the statement. From here on there is something to drop,
  // and the failures below do it themselves, because the base's Unprepare does nothing until
  // FPrepared is set.
  FStatementName = name;
  FSQLText = sql;

  const TPgResult described(Libpq().PQdescribePrepared(connection.Handle(), name.c_str()));
  if (Libpq().PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
    // Read before the statement is dropped: DEALLOCATE would replace the connection's error text,
    // which ResultError may fall back on.
    const std::string message = ResultError(described.get(), connection);
    InternalUnprepare();
    throw Exception(Who() + message + InQuery(sql));
  }
  const int count = Libpq().PQnfields(described.get());
  // A statement without result columns, such as an INSERT without RETURNING, is turned away here
  // without having run.
  if (count == 0) {
    InternalUnprepare();
    throw Exception(Who() + kReturnsNoRows + InQuery(sql));
  }
  // The two lists run in parallel: FTypes[c] is the server's type of FColumns[c], and Fetch needs
  // both to convert a value.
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
  PGconn* handle = PgConnection().Handle();
  // Given its full size before pointers into it are taken; growing it later could move the strings
  // and leave the pointers in values dangling.
  std::vector<std::string> texts(paramValues.size());
  std::vector<const char*> values;
  for (size_t i = 0; i < paramValues.size(); ++i)
    values.push_back(ParamText(paramValues[i], texts[i]));
  // The null lengths and formats send the values as text, and the last 0 asks for text back, which
  // PgFieldValue then converts.
  if (!Libpq().PQsendQueryPrepared(handle, FStatementName.c_str(), static_cast<int>(values.size()),
                                   values.data(), nullptr, nullptr, 0)) {
    return PgConnection().ErrorText();
  }
  // Has to come after the send and before the first PQgetResult. Otherwise libpq would collect the
  // whole result in memory before the cell limit could stop it.
  Libpq().PQsetSingleRowMode(handle);

  // Every result is read, so the connection is ready for the next statement.
  std::string failure;
  while (PGresult* raw = Libpq().PQgetResult(handle)) {
    const TPgResult row(raw);
    const ExecStatusType status = Libpq().PQresultStatus(raw);
    // Each row arrives as a PGRES_SINGLE_TUPLE, and a PGRES_TUPLES_OK without rows ends them. Once
    // failure is set, further rows are dropped, and the error that a cancel brings does not
    // replace the first message.
    if (status == PGRES_SINGLE_TUPLE && failure.empty()) {
      TRecord record;
      record.reserve(FColumns.size());
      for (size_t c = 0; c < FColumns.size(); ++c) {
        const int column = static_cast<int>(c);
        // Asked first, because PQgetvalue gives an empty string for NULL as well.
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
        // Kept instead of thrown on, since leaving the loop here would leave unread results on the
        // connection.
        failure = e.Message();
        Cancel(handle);
      }
    } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failure.empty()) {
      failure = Who() + ResultError(raw, PgConnection()) + InQuery(FSQLText);
    }
  }
  return failure;
}

void TPgQuery::InternalExecute(const std::vector<TFieldValue>& paramValues, TQueryResult& result) {
  TPgConnection& connection = PgConnection();
  result.Columns() = FColumns;
  const bool onlyRead = MustOnlyRead();
  if (onlyRead) {
    // Inside an open transaction BEGIN would only give a warning, and the COMMIT or ROLLBACK below
    // would then end the caller's transaction.
    if (Libpq().PQtransactionStatus(connection.Handle()) != PQTRANS_IDLE) {
      throw Exception(Who() + "a read-only query cannot run in a transaction that is open" +
                      InQuery(FSQLText));
    }
    // The server itself now refuses writes, including those made by a function that a SELECT
    // calls.
    connection.Command("BEGIN READ ONLY");
  }
  const std::string failure = Fetch(paramValues, result);
  // The transaction is ended before the failure is thrown, so that the connection is idle again
  // for the next query.
  if (onlyRead)
    connection.Command(failure.empty() ? "COMMIT" : "ROLLBACK");
  if (!failure.empty())
    throw Exception(failure);
}

}  // namespace merivo
