#pragma once

#include <memory>
#include <string>

namespace merivo::test {

// A throwaway PostgreSQL server for the tests of one process: a cluster made by initdb
// in a temporary folder, listening only on a Unix socket in that folder, stopped and
// removed when the process ends. When the tests run as root, the server runs as the
// unprivileged user "postgres". The superuser is "merivo" (no password); the role
// "reader" logs in with the password ReaderPassword().
class TPgServer {
 public:
  // The process's server, started when first asked for; null when the server programs
  // (initdb, pg_ctl) are not installed, and MissingReason() says so. Exception when
  // they are there but the server does not start.
  static TPgServer* Get();
  static std::string MissingReason();
  static std::string ReaderPassword() { return "Re4der-s3cret"; }

  ~TPgServer();
  TPgServer(const TPgServer&) = delete;
  TPgServer& operator=(const TPgServer&) = delete;

  // A URI for the database as the user, through the server's socket.
  std::string Uri(const std::string& database, const std::string& user = "merivo") const;
  // The same as keyword=value pairs (host=... port=... dbname=... user=...).
  std::string Keywords(const std::string& database, const std::string& user = "merivo") const;
  // Makes a database and runs script in it as the superuser; Exception with the
  // server's message when a statement fails.
  void CreateDatabase(const std::string& database, const std::string& script = "") const;
  // Runs sql in the database as the superuser; the first column of the first row.
  std::string Exec(const std::string& database, const std::string& sql) const;

 private:
  TPgServer(std::string binDir, std::string folder);
  void Start();
  // Runs a server program as the server's user; Exception with its output when it fails.
  void Run(const std::string& command) const;

  std::string FBinDir;
  std::string FFolder;
  int FPort = 0;
  bool FStarted = false;
};

}  // namespace merivo::test
