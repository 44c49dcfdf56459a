/*
 * Finds the PostgreSQL programs, makes a cluster in a temporary folder and runs SQL on it through
 * libpq. Get creates the one instance on first use and calls Start, which runs initdb, writes the
 * access rules, starts the server and creates the role reader, in that order. Shell commands go
 * through Run, which turns a failure into an exception with the command's output. Connections are
 * made in Exec, and CreateDatabase is built on it.
 */
#include "support/PgServer.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace merivo::test {

namespace {

namespace fs = std::filesystem;

// Single quotes keep the shell from reading anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadFile(const fs::path& fileName) {
  std::ifstream in(fileName);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The folder of initdb and pg_ctl: where pg_config says, Debian's versioned folders,
// or the PATH; empty when there is none.
std::string FindBinDir() {
  // The order matters: the first folder that holds both programs as executables is taken.
  std::vector<fs::path> candidates;
  if (FILE* pipe = popen("pg_config --bindir 2>/dev/null", "r")) {
    char line[4096] = {};
    if (fgets(line, sizeof line, pipe)) {
      std::string dir = line;
      while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r'))
        dir.pop_back();
      candidates.emplace_back(dir);
    }
    pclose(pipe);
  }
  // With the error code, a folder that does not exist gives an empty loop instead of an exception.
  std::error_code ec;
  std::vector<fs::path> versions;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    versions.push_back(entry.path() / "bin");
  // Sorting through reverse iterators puts the greatest path first, so 17 is tried before 16.
  std::sort(versions.rbegin(), versions.rend());
  candidates.insert(candidates.end(), versions.begin(), versions.end());
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
      candidates.emplace_back(dir);
  }
  for (const fs::path& dir : candidates) {
    if (access((dir / "initdb").c_str(), X_OK) == 0 && access((dir / "pg_ctl").c_str(), X_OK) == 0)
      return dir.string();
  }
  return "";
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel choose a free port, which getsockname then reads back. The server
  // opens no TCP port; it uses the number to name its socket file.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);
  if (!ok)
    throw std::runtime_error("no free port for the PostgreSQL server");
  return ntohs(address.sin_port);
}

// The static pointer is destroyed at normal process exit, and that runs the destructor which stops
// the server.
std::unique_ptr<TPgServer>& Instance() {
  static std::unique_ptr<TPgServer> server;
  return server;
}

}  // namespace

TPgServer* TPgServer::Get() {
  std::unique_ptr<TPgServer>& server = Instance();
  if (!server) {
    const std::string binDir = FindBinDir();
    if (binDir.empty())
      return nullptr;
    std::string pattern = (fs::temp_directory_path() / "merivo-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a folder for the PostgreSQL server");
    // The constructor is private, so std::make_unique could not call it.
    server.reset(new TPgServer(binDir, pattern));
    server->Start();
  }
  return server.get();
}

std::string TPgServer::MissingReason() {
  return "the PostgreSQL server programs (initdb, pg_ctl) are not installed: "
         "run scripts/install-deps";
}

TPgServer::TPgServer(std::string binDir, std::string folder)
    : FBinDir(std::move(binDir)), FFolder(std::move(folder)) {}

TPgServer::~TPgServer() {
  if (FStarted) {
    try {
      Run(Quote(FBinDir + "/pg_ctl") + " -D " + Quote(FFolder + "/data") + " -m immediate -w stop");
    } catch (const std::exception&) {
      // The folder goes all the same; a server that did not stop has lost its files.
    }
  }
  std::error_code ec;
  fs::remove_all(FFolder, ec);
}

void TPgServer::Run(const std::string& command) const {
  std::string line = command;
  // The redirection added below stays outside runuser: the calling shell opens the log, and only
  // the program itself runs as postgres.
  if (geteuid() == 0)
    line = "runuser -u postgres -- " + line;
  const std::string log = FFolder + "/command.log";
  // The cd comes first because the user postgres may have no right to enter the directory the
  // tests run in. Each command overwrites the log, so an error shows the output of that command
  // alone.
  line = "cd " + Quote(FFolder) + " && " + line + " >" + Quote(log) + " 2>&1";
  if (std::system(line.c_str()) != 0)
    throw std::runtime_error("PostgreSQL test server: " + command + " failed:\n" + ReadFile(log));
}

void TPgServer::Start() {
  if (geteuid() == 0) {
    // initdb refuses to run as root: the cluster belongs to the postgres user.
    const passwd* user = getpwnam("postgres");
    if (!user)
      throw std::runtime_error("running as root, but there is no user postgres to run the server");
    if (chown(FFolder.c_str(), user->pw_uid, user->pw_gid) != 0)
      throw std::runtime_error("cannot give " + FFolder + " to the user postgres");
  }
  const std::string data = FFolder + "/data";
  Run(Quote(FBinDir + "/initdb") + " -D " + Quote(data) +
      " -U merivo -A trust --no-sync --no-instructions -E UTF8 --locale=C");
  // The role "reader" has to give its password; the superuser is trusted on the socket.
  const std::string hba = "local all reader scram-sha-256\nlocal all all trust\n";
  // PostgreSQL uses the first line that matches, so the line for reader has to stand before the
  // one for all. The inner sh makes the redirection happen as the server's user; the text is
  // therefore quoted once for that shell and the whole once more for the outer one.
  Run("sh -c " + Quote("printf '%s' " + Quote(hba) + " > " + Quote(data + "/pg_hba.conf")));
  FPort = FreePort();
  // -w waits until the server accepts connections, which the Exec below relies on. Turning fsync
  // and full_page_writes off gives up crash safety, which a throwaway cluster does not need.
  Run(Quote(FBinDir + "/pg_ctl") + " -D " + Quote(data) + " -l " + Quote(FFolder + "/server.log") +
      " -w -o " +
      Quote("-k " + FFolder + " -p " + std::to_string(FPort) +
            " -c listen_addresses= -c fsync=off -c full_page_writes=off") +
      " start");
  // Set before the first Exec, so that the destructor stops the server even if creating the role
  // fails.
  FStarted = true;
  Exec("postgres", "CREATE ROLE reader LOGIN PASSWORD '" + ReaderPassword() + "'");
}

std::string TPgServer::Uri(const std::string& database, const std::string& user) const {
  // The host part after @ is empty; libpq takes a host parameter that begins with a slash as the
  // folder of the Unix socket.
  return "postgresql://" + user + "@/" + database + "?host=" + FFolder +
         "&port=" + std::to_string(FPort);
}

std::string TPgServer::Keywords(const std::string& database, const std::string& user) const {
  return "host=" + FFolder + " port=" + std::to_string(FPort) + " dbname=" + database +
         " user=" + user;
}

std::string TPgServer::Exec(const std::string& database, const std::string& sql) const {
  PGconn* connection = PQconnectdb(Uri(database).c_str());
  std::string value;
  std::string error;
  // Errors are collected, not thrown here, so that the result and the connection are released
  // first.
  if (PQstatus(connection) != CONNECTION_OK) {
    error = PQerrorMessage(connection);
  } else {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    // No rows and an SQL NULL both give an empty string. When sql has several statements, PQexec
    // returns the result of the last one.
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
      value = PQgetvalue(result, 0, 0);
    else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      error = PQresultErrorMessage(result);
    PQclear(result);
  }
  PQfinish(connection);
  if (!error.empty())
    throw std::runtime_error("PostgreSQL test server: " + error + "in: " + sql.substr(0, 200));
  return value;
}

void TPgServer::CreateDatabase(const std::string& database, const std::string& script) const {
  // CREATE DATABASE cannot run inside a transaction block, so it gets an Exec of its own. The name
  // is not quoted and must be a plain lower-case identifier: Shop would be created as shop, while
  // the next connection asks for Shop.
  Exec("postgres", "CREATE DATABASE " + database);
  Exec(database, "GRANT USAGE ON SCHEMA public TO reader");
  if (!script.empty())
    Exec(database, script);
  // This grant covers just the tables that exist now, so it has to follow the script.
  Exec(database, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader");
}

}  // namespace merivo::test
