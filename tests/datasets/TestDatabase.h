#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/framework/FormFiles.h>

namespace merivo {

// A test with a folder of its own for database files, removed afterwards, and a form
// (data module) to own its components.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Unique per run: the same test may run at the same time from another build tree.
    // Parameterized tests have a "/" in their names.
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("merivo-datasets-" + name + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
    FFolder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  std::string PathOf(const std::string& fileName) const { return (FFolder / fileName).string(); }

  // A database file made through a read-write connection running script.
  std::string MakeDatabase(const std::string& fileName, const std::string& script) {
    TSQLiteConnection writer(nullptr);
    writer.SetDatabaseName(PathOf(fileName));
    writer.ExecSQL(script);
    return writer.DatabaseName();
  }

  TDataModule FForm{nullptr};

 private:
  std::filesystem::path FFolder;
};

}  // namespace merivo
