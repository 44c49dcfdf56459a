#include <merivo/datasets/SQLiteConnection.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include <merivo/datasets/QueryMessages.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

namespace {

// Functions that reach memory, files or extensions: no statement may call them.
constexpr std::array kRefusedFunctions = {
    "fts3_tokenizer", "load_extension", "readfile",       "writefile",        "edit",
    "fts5",           "zipfile",        "sqlar_compress", "sqlar_uncompress",
};
// Pragmas that only read, with a table or index name as argument or with none.
constexpr std::array kPragmasOfATable = {"table_info", "table_xinfo", "index_list",
                                         "index_info", "index_xinfo", "foreign_key_list"};
constexpr std::array kPragmasThatRead = {
    "user_version", "schema_version",  "application_id", "page_count",    "page_size",
    "encoding",     "database_list",   "collation_list", "function_list", "pragma_list",
    "table_list",   "compile_options", "freelist_count", "data_version"};

template <size_t N>
bool Listed(const std::array<const char*, N>& list, const char* name) {
  if (!name)
    return false;
  for (const char* item : list) {
    if (SameText(item, name))
      return true;
  }
  return false;
}

// Whether a WAL database has to be opened immutable to be read: its folder cannot be
// written (so SQLite cannot make the files a WAL reader needs) and no write-ahead log
// holds changes that reading it immutable would miss.
bool NeedsImmutable(const std::string& fileName) {
  std::array<char, 20> header{};
  // A FIFO put in the file's place is not waited on.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  const bool read = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    ::pread(fd, header.data(), header.size(), 0) == ssize_t(header.size());
  if (fd >= 0)
    ::close(fd);
  if (!read || header[18] != 2 || header[19] != 2)
    return false;
  std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  if (folder.empty())
    folder = ".";
  std::error_code ec;
  const auto logSize = std::filesystem::file_size(fileName + "-wal", ec);
  return access(folder.c_str(), W_OK) != 0 && (ec || logSize == 0);
}

// A file: URI for the file, read-only and immutable.
std::string ImmutableUri(const std::string& fileName) {
  std::string uri = "file:";
  for (const char c : fileName) {
    if (c == '%' || c == '?' || c == '#') {
      constexpr char kHex[] = "0123456789abcdef";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro&immutable=1";
}

// Whether a statement follows in text: anything that prepares to a statement, or
// fails to prepare, counts; blanks, comments and lone semicolons do not.
bool StatementFollows(sqlite3* db, const char* text) {
  while (*text != '\0') {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text, -1, &stmt, &tail);
    if (rc != SQLITE_OK || stmt) {
      sqlite3_finalize(stmt);
      return true;
    }
    if (tail == text)
      break;
    text = tail;
  }
  return false;
}

}  // namespace

void StopSQLiteMemoryCount() {
  // SQLite refuses it once it is in use: the count stays then.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

TSQLiteConnection::TSQLiteConnection(TComponent* owner) : TCustomConnection(owner) {}

TSQLiteConnection::~TSQLiteConnection() {
  // Queries look at the removal of their connection by class.
  BeginDestroy();
  Close();
}

void TSQLiteConnection::TCloser::operator()(sqlite3* handle) const {
  sqlite3_close_v2(handle);
}

void TSQLiteConnection::SetDatabaseName(const std::string& value) {
  if (value == FDatabaseName)
    return;
  CheckDisconnected("DatabaseName");
  FDatabaseName = value;
}

void TSQLiteConnection::SetImage(std::shared_ptr<TSQLiteImage> image) {
  if (image == FImage)
    return;
  CheckDisconnected("Image");
  FImage = std::move(image);
}

void TSQLiteConnection::SetBusyTimeout(int value) {
  if (value == FBusyTimeout)
    return;
  CheckDisconnected("BusyTimeout");
  FBusyTimeout = value;
}

TCustomQuery* TSQLiteConnection::NewQuery(TComponent* owner) {
  auto* query = new TSQLiteQuery(owner);
  query->SetConnection(this);
  return query;
}

TSQLiteConnection::TTimeLimit::TTimeLimit(TSQLiteConnection& connection) : FConnection(connection) {
  FConnection.FOverTime = false;
  if (const int seconds = FConnection.QueryTimeLimit(); seconds > 0)
    FConnection.FDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

int TSQLiteConnection::Progress(void* self) {
  auto& connection = *static_cast<TSQLiteConnection*>(self);
  if (!connection.FDeadline || std::chrono::steady_clock::now() < *connection.FDeadline)
    return 0;
  connection.FOverTime = true;
  return 1;
}

int TSQLiteConnection::Authorize(void* self, int action, const char* arg1, const char* arg2,
                                 const char*, const char*) {
  auto& connection = *static_cast<TSQLiteConnection*>(self);
  if (connection.FOwnStatement)
    return SQLITE_OK;
  if (action == SQLITE_FUNCTION) {
    if (!Listed(kRefusedFunctions, arg2))
      return SQLITE_OK;
    connection.FRefusal = std::string("refused: the function ") + arg2 +
                          " is not allowed (it reaches memory, files or extensions)";
    return SQLITE_DENY;
  }
  if (!connection.FOnlyRead && !connection.ReadOnly())
    return SQLITE_OK;
  // Statements that would write are told by sqlite3_stmt_readonly once prepared; these
  // change the connection instead, which that test does not see.
  switch (action) {
    case SQLITE_PRAGMA:
      if (Listed(kPragmasOfATable, arg1) || (!arg2 && Listed(kPragmasThatRead, arg1)))
        return SQLITE_OK;
      break;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      break;
    default:
      return SQLITE_OK;
  }
  connection.FRefusal = kReadOnlyRefusal;
  return SQLITE_DENY;
}

std::string TSQLiteConnection::ErrorText() const {
  if (!FRefusal.empty())
    return FRefusal;
  return sqlite3_errmsg(FHandle.get());
}

std::unique_ptr<sqlite3, TSQLiteConnection::TCloser> TSQLiteConnection::OpenFile() const {
  if (FDatabaseName.empty())
    throw Exception(DisplayName() + ": No database file name is set");
  const std::string cannotOpen = "Cannot open database " + FDatabaseName + ": ";
  // SQLite would wait on a FIFO for ever; a folder or a device holds no database either.
  const TFileKind kind = FileKind(FDatabaseName);
  if (kind != TFileKind::Missing && kind != TFileKind::Regular)
    throw Exception(cannotOpen + "it is " + FileKindText(kind) + ", not a database file");

  std::string target = FDatabaseName;
  int flags = ReadOnly() ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (ReadOnly() && NeedsImmutable(FDatabaseName)) {
    target = ImmutableUri(FDatabaseName);
    flags |= SQLITE_OPEN_URI;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(target.c_str(), &db, flags, nullptr);
  std::unique_ptr<sqlite3, TCloser> handle(db);
  if (rc != SQLITE_OK)
    throw Exception(cannotOpen + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  return handle;
}

std::unique_ptr<sqlite3, TSQLiteConnection::TCloser> TSQLiteConnection::OpenImage() const {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, TCloser> handle(db);
  if (rc != SQLITE_OK) {
    throw Exception("Cannot open database " + FImage->Name() + ": " +
                    (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  }
  FImage->Load(db);
  return handle;
}

void TSQLiteConnection::DoConnect() {
  std::unique_ptr<sqlite3, TCloser> handle = FImage ? OpenImage() : OpenFile();
  sqlite3* db = handle.get();
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, FBusyTimeout);
  sqlite3_set_authorizer(db, &TSQLiteConnection::Authorize, this);
  // Every thousand steps of SQLite's machine a running statement looks at the clock.
  sqlite3_progress_handler(db, 1000, &TSQLiteConnection::Progress, this);
  // SQLite reads the file lazily; reading the schema now tells a file that is not a
  // database at once.
  const int check =
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (check != SQLITE_OK)
    throw Exception("Cannot open database " + DatabaseText() + ": " + sqlite3_errmsg(db));
  FHandle = std::move(handle);
}

void TSQLiteConnection::DoDisconnect() {
  FReads = 0;
  FHandle.reset();
}

void TSQLiteConnection::ExecSQL(const std::string& sql) {
  Open();
  FRefusal.clear();
  char* message = nullptr;
  if (sqlite3_exec(FHandle.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = !FRefusal.empty() ? FRefusal : message ? message : ErrorText();
    sqlite3_free(message);
    throw Exception(text + InQuery(sql));
  }
}

void TSQLiteConnection::BeginRead() {
  if (FImage)
    return;
  Open();
  if (FReads++ > 0)
    return;
  FOwnStatement = true;
  const int rc = sqlite3_exec(FHandle.get(), "BEGIN", nullptr, nullptr, nullptr);
  FOwnStatement = false;
  if (rc != SQLITE_OK) {
    FReads = 0;
    throw Exception(DisplayName() + ": " + ErrorText());
  }
}

void TSQLiteConnection::EndRead() {
  if (FReads == 0 || --FReads > 0 || !FHandle)
    return;
  // Nothing was written: ending the transaction only lets the lock go.
  FOwnStatement = true;
  sqlite3_exec(FHandle.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  FOwnStatement = false;
}

TSQLiteStatement TSQLiteConnection::Prepare(const std::string& sql, bool onlyRead) {
  Open();
  FRefusal.clear();
  FOnlyRead = onlyRead;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(FHandle.get(), sql.c_str(), -1, &stmt, &tail);
  FOnlyRead = false;
  if (rc != SQLITE_OK)
    throw Exception(ErrorText() + InQuery(sql));
  if (!stmt)
    throw Exception("The query is empty" + InQuery(sql));
  return TSQLiteStatement(stmt, StatementFollows(FHandle.get(), tail));
}

void TSQLiteConnection::DefineProperties(TPropertyList& props) {
  TCustomConnection::DefineProperties(props);
  props.AddString(
      "DatabaseName", [this] { return FDatabaseName; },
      [this](const std::string& v) { SetDatabaseName(v); });
  props.AddInt(
      "BusyTimeout", [this] { return FBusyTimeout; }, [this](int v) { SetBusyTimeout(v); });
}

}  // namespace merivo
