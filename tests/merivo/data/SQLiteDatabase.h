#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>

namespace merivo {

// A SQLite database file made for one test and removed after it, with the queries
// opened on it.
class TSQLiteDatabase {
 public:
  explicit TSQLiteDatabase(const std::string& script) {
    static int counter = 0;
    FPath = std::filesystem::temp_directory_path() /
            ("merivo_data_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + ".db");
    std::filesystem::remove(FPath);
    FConnection.SetDatabaseName(FPath.string());
    FConnection.ExecSQL(script);
  }
  ~TSQLiteDatabase() {
    FQueries.clear();
    FConnection.Close();
    std::filesystem::remove(FPath);
  }

  // A query over this database, opened; it lives as long as the database.
  TSQLiteQuery* Open(const std::string& sql) {
    TSQLiteQuery* query = Query(sql);
    query->Open();
    return query;
  }

  // A query over this database, not opened.
  TSQLiteQuery* Query(const std::string& sql) {
    auto query = std::make_unique<TSQLiteQuery>(nullptr);
    query->SetConnection(&FConnection);
    query->SQL().SetText(sql);
    FQueries.push_back(std::move(query));
    return FQueries.back().get();
  }

 private:
  std::filesystem::path FPath;
  TSQLiteConnection FConnection{nullptr};
  std::vector<std::unique_ptr<TSQLiteQuery>> FQueries;
};

}  // namespace merivo
