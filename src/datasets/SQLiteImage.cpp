#include <merivo/datasets/SQLiteImage.h>

#include <sqlite3.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

TSQLiteImage::TSQLiteImage(std::string name, std::function<void(sqlite3*)> make)
    : FName(std::move(name)), FMake(std::move(make)) {}

TSQLiteImage::~TSQLiteImage() {
  sqlite3_free(FBytes);
}

void TSQLiteImage::Make() {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle(db, sqlite3_close_v2);
  if (rc != SQLITE_OK)
    throw Exception("Cannot make the database of " + FName + ": " + sqlite3_errstr(rc));
  FMake(db);
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  // A database without a table has no page, and so no bytes.
  if (!bytes && size > 0)
    throw std::bad_alloc();
  FBytes = bytes;
  FSize = size;
  FMade = true;
}

void TSQLiteImage::Load(sqlite3* db) {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    if (!FMade)
      Make();
  }
  // Read-only and never freed by SQLite: the bytes stay the image's, shared by every
  // connection that reads them.
  const int rc = sqlite3_deserialize(db, "main", FBytes, FSize, FSize, SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK)
    throw Exception("Cannot open the database of " + FName + ": " + sqlite3_errmsg(db));
}

}  // namespace merivo
