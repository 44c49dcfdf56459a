#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

// SQLite types values, not columns: a column of each affinity (and of each declared type
// the datasets read on their own) holding values of other storage classes than its own.
const char* const kScript = R"(
  CREATE TABLE v (k INTEGER PRIMARY KEY, i INTEGER, t TEXT, b BLOB, r REAL, n NUMERIC,
    d DECIMAL(10,2), dt DATE, flag BOOLEAN, m MONEY, x);
  INSERT INTO v VALUES (1, 9656.42, 12, X'4142', 'abc', 9656.42, 1.5, 'next week', 'maybe',
    'n/a', 7);
  INSERT INTO v VALUES (2, 'abc', 2.5, 5, 2, 9007199254740993, '12x', 2461396.5, 2.5, 1234.5,
    'text');
)";

// Each field as a tag, the number and date columns also through patterns, and the
// record as a pasted table, where a MONEY column's numbers take the currency pattern.
const char* const kText =
    "I=<#V.I> T=<#V.T> B=<#V.B> R=<#V.R> N=<#V.N> D=<#V.D> DT=<#V.DT> FLAG=<#V.FLAG> X=<#V.X>\r"
    "<#V.I:#,##0.00> <#V.D:0.00> <#V.DT:dd.mm.yyyy>\r<#table:V>";

struct TRecordCase {
  std::string Key;
  std::string Fields;
  std::string Patterns;
  std::string Money;  // the MONEY cell of the pasted table
  std::string Problem;
};

const std::vector<TRecordCase> kRecords = {
    {"1", "I=9656.42 T=12 B=AB R=abc N=9656.42 D=1.5 DT=next week FLAG=maybe X=7",
     "9,656.42 1.50 next week", "\an/a\a", "<#V.DT:dd.mm.yyyy>"},
    {"2", "I=abc T=2.5 B=5 R=2 N=9007199254740993 D=12x DT=2026-12-22 FLAG=2.5 X=text",
     "abc 12x 22.12.2026", "\a1,234.50\a", "<#V.I:#,##0.00>"},
};

// A value of another storage class than its column's is kept as it came, in render and in
// batch alike (whose record is a copy of the driving query's); a declared scale is not
// applied; a value that does not fit its pattern is a problem, not a failure.
TEST(SQLiteValues, EveryAffinityKeepsValuesOfOtherStorageClassesInRenderAndBatch) {
  TScratchFolder folder;
  const std::string database = MakeDatabase(folder, "values.db", kScript);
  const std::string tpl = folder.File("values.docx");
  SaveTemplate(TTestDocument().Text(kText), tpl);

  for (const TRecordCase& record : kRecords) {
    const std::string out = folder.File("render-" + record.Key + ".docx");
    const TRun run = Merivo({"render", tpl, "-o", out, "--db", database, "--dataset",
                             "V=SELECT * FROM v WHERE k = " + record.Key},
                            folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string body = Stories(out)[0];
    EXPECT_EQ(body.find(record.Fields + "\r" + record.Patterns + "\r"), 0u) << body;
    EXPECT_NE(body.find(record.Money), std::string::npos) << body;
    EXPECT_NE(run.Err.find("does not fit its pattern, shown as it is in body: \"" + record.Problem +
                           "\""),
              std::string::npos)
        << run.Err;
  }

  const TRun run = Merivo({"batch", tpl, "--db", database, "--each", "V=SELECT * FROM v ORDER BY k",
                           "-o", folder.File("batch-<#V.K>.docx")},
                          folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("2 made, 0 skipped, 0 failed"), std::string::npos) << run.Err;
  for (const TRecordCase& record : kRecords) {
    EXPECT_EQ(Stories(folder.File("batch-" + record.Key + ".docx")),
              Stories(folder.File("render-" + record.Key + ".docx")))
        << record.Key;
  }
}

}  // namespace
}  // namespace merivo::test
