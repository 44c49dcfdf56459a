#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"
#include "support/PgServer.h"

namespace merivo::test {

// The command on a database of the test's own on the process's PostgreSQL server, made
// from the example's PostgreSQL script.
class PostgresCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer = TPgServer::Get();
    if (!FServer)
      GTEST_SKIP() << TPgServer::MissingReason();
    FServer->CreateDatabase(
        "shop", ReadFile(std::string(MERIVO_SOURCE_DIR) + "/examples/shop.postgresql.sql"));
    Uri = FServer->Uri("shop");
  }

  // What the tests could change: the customers, the invoices, the server's large objects,
  // replication slots and origins, and the statements running on it.
  std::string State() const {
    return FServer->Exec(
               "shop",
               "SELECT (SELECT string_agg(id || name, ',' ORDER BY id) FROM customers) || ' ' || "
               "(SELECT count(*) FROM invoices) || ' ' || "
               "(SELECT count(*) FROM pg_largeobject_metadata) || ' ' || "
               "(SELECT count(*) FROM pg_replication_slots) || ' ' || "
               "(SELECT count(*) FROM pg_replication_origin)") +
           " " + Running("%");
  }

  // How many statements like pattern other sessions are running.
  std::string Running(const std::string& pattern) const {
    return FServer->Exec("shop",
                         "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> "
                         "pg_backend_pid() AND query LIKE '" +
                             pattern + "'");
  }

  std::string Template(const std::string& text) const {
    const std::string fileName = Folder.File("t" + std::to_string(++FTemplates) + ".docx");
    SaveTemplate(TTestDocument().Text(text), fileName);
    return fileName;
  }

  TScratchFolder Folder;
  TPgServer* FServer = nullptr;
  std::string Uri;
  mutable int FTemplates = 0;
};

}  // namespace merivo::test
