#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <merivo/framework/Export.h>

struct sqlite3;

namespace merivo {

// A SQLite database that lives in memory as the bytes of its file: made once, on first
// use, by a maker that fills a new database, and from then on read by any number of
// connections (TSQLiteConnection::SetImage) on any thread, none of them with a copy of its
// own and none able to change it.
class MERIVO_EXPORT TSQLiteImage {
 public:
  // name stands for the database in messages; make fills the new, empty database through
  // a connection of its own that may write, and raises what goes wrong.
  TSQLiteImage(std::string name, std::function<void(sqlite3*)> make);
  ~TSQLiteImage();
  TSQLiteImage(const TSQLiteImage&) = delete;
  TSQLiteImage& operator=(const TSQLiteImage&) = delete;

  const std::string& Name() const { return FName; }
  // Makes db, a new connection to an empty in-memory database, read the image, read-only;
  // the image is made first when it is not yet (a failure of making it is raised, and the
  // next call tries again). Exception with SQLite's message naming the database.
  void Load(sqlite3* db);

 private:
  void Make();

  std::string FName;
  std::function<void(sqlite3*)> FMake;
  std::mutex FLock;
  bool FMade = false;
  unsigned char* FBytes = nullptr;
  long long FSize = 0;
};

}  // namespace merivo
