/*
 * Checks the free helper functions for SQL, dates, tags, text replacement and folder names on
 * literal inputs. The larger tests run a table of cases through one function and print the input
 * when a case fails, so a new rule usually needs just a new row. The temporary folder test is the
 * one that changes process state, and TTempDirEnv puts that back at the end of each block.
 */
#include <merivo/tags/MerivoPerfom.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace merivo {
namespace {

TEST(CheckQuery, AcceptsReadingQueriesAndTemporaryTablesOnly) {
  struct TCase {
    const char* Query;
    bool Expected;
  };
  // A temporary table is known by the "#" that follows the keyword. "DELETE #t" passes, but
  // "DELETE FROM #t" fails because other text stands in between. In "INTO\r\n#t" the line break
  // uses up both characters allowed before the "#".
  const TCase cases[] = {
      {"SELECT * FROM T", true},
      {"select a from t", true},
      {"SELECT * INTO #tmp FROM T", true},
      {"insert into #t select * from T", true},
      {"SELECT 1; INSERT #t1 SELECT 2", true},
      {"SELECT * INTO T2 FROM T", false},
      {"SELECT 1 INTO #t1; SELECT 2 INTO b", false},  // every occurrence is checked
      {"EXEC P", false},
      {"", false},
      // Keywords are found inside longer words.
      {"SELECT DELETED FROM T", false},
      {"SELECT UPDATED FROM T", false},
      {"SELECT CREATED_AT FROM T", false},
      {"SELECT INTOTAL FROM T", false},
      {"SELECT EXECUTED FROM T", false},
      {"SELECT 1; DELETE #t", true},
      {"SELECT 1; DELETE FROM #t", false},
      {"SELECT 1; UPDATE #t SET A = 1", true},
      {"SELECT 1; UPDATE T SET A = 1", false},
      {"SELECT 1; DROP TABLE #t", true},
      {"SELECT 1; DROP #t", false},
      {"SELECT 1; TRUNCATE TABLE #t", false},
      {"SELECT 1; ALTER TABLE #t ADD B INT", false},
      // The follow-on text may start at most two characters after the keyword.
      {"SELECT * INTO  #t FROM T", true},
      {"SELECT * INTO   #t FROM T", false},
      {"SELECT * INTO\r\n#t FROM T", true},
      {"SELECT 1; INSERT  INTO #t SELECT 2", true},
      {"SELECT 1; INSERT   INTO #t SELECT 2", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CheckQuery(c.Query), c.Expected) << c.Query;
}

TEST(DateToSQLA, WritesMonthDayAndYearIgnoringTheTime) {
  EXPECT_EQ(DateToSQLA(EncodeDate(2025, 12, 31), false), "Dec 31 2025");
  EXPECT_EQ(DateToSQLA(EncodeDate(2026, 1, 1), true), "\"Jan 1 2026\"");
  // One second before midnight still gives March 5, so the time is cut off and not rounded. The
  // day has no leading zero.
  EXPECT_EQ(DateToSQLA(EncodeDateTime(2026, 3, 5, 23, 59, 59), false), "Mar 5 2026");
  EXPECT_EQ(DateToSQLA(EncodeDateTime(1999, 8, 9, 12, 0, 0), true), "\"Aug 9 1999\"");
}

TEST(FindTag, LocatesTheFirstTag) {
  struct TCase {
    const char* Text;
    const char* Prefix;
    const char* Postfix;
    const char* Name;
    int Start;
    int Length;
  };
  // Start counts from 1 and Length includes both marks. Both are in bytes: in "ä <#Ö>" the "ä"
  // takes two, so the tag starts at 4, and its length is 2 + 2 + 1 = 5. A prefix without a postfix
  // still reports its start, with length 0, while a missing prefix gives 0 for both.
  const TCase cases[] = {
      {"ab <#NAME> cd", "<#", ">", "NAME", 4, 7},
      {"ab <#NAME cd", "<#", ">", "", 4, 0},
      {"ab NAME> cd", "<#", ">", "", 0, 0},
      {"<#>", "<#", ">", "", 1, 3},
      {"x <#a> <#b>", "<#", ">", "a", 3, 4},
      {"x>y <#a>", "<#", ">", "a", 5, 4},
      {"a [[x]] b", "[[", "]]", "x", 3, 5},
      // The postfix search starts at the prefix, so a postfix inside it is found there.
      {"<#A#", "<#", "#", "", 1, 2},
      // A repeated prefix: the tag starts at its last repetition.
      {"<#<#NAME>", "<#", ">", "NAME", 3, 7},
      {"ä <#Ö>", "<#", ">", "Ö", 4, 5},
      {"abc", "", ">", "", 0, 0},
  };
  for (const TCase& c : cases) {
    // No case expects -1, so a result that FindTag failed to write would show up.
    int start = -1;
    int length = -1;
    EXPECT_EQ(FindTag(c.Text, c.Prefix, c.Postfix, start, length), c.Name) << c.Text;
    EXPECT_EQ(start, c.Start) << c.Text;
    EXPECT_EQ(length, c.Length) << c.Text;
  }
}

TEST(GetTextBetween, TakesTheTextUpToTheNextClosingMark) {
  struct TCase {
    const char* Text;
    const char* Opening;
    const char* Closing;
    const char* Expected;
  };
  // An empty result means either that a mark is missing or that nothing stands between the marks,
  // so callers can't tell these apart. The marks are case-sensitive. Unlike FindTag, a repeated
  // opening mark belongs to the text: "[a[b]" gives "a[b".
  const TCase cases[] = {
      {"a[b]c", "[", "]", "b"},
      {"a[bc", "[", "]", ""},
      {"abc", "[", "]", ""},
      {"a]b[c]d", "[", "]", "c"},
      {"[a[b]", "[", "]", "a[b"},
      {"a[]b", "[", "]", ""},
      {"<DataPool>x\ry</DataPool>", "<DataPool>", "</DataPool>", "x\ry"},
      {"<DATAPOOL>x</DataPool>", "<DataPool>", "</DataPool>", ""},
      {"a[b]c", "", "]", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GetTextBetween(c.Text, c.Opening, c.Closing), c.Expected) << c.Text;
  }
}

TEST(ReplaceUpStr, ReplacesLeftToRightIgnoringCase) {
  struct TCase {
    const char* Text;
    const char* Old;
    const char* New;
    const char* Expected;
  };
  // In "aaa" the first two letters become "a" and the search goes on at the third, which gives
  // "aa". An empty search text matches nothing and leaves the text as it is.
  const TCase cases[] = {
      {"Abc abc ABC", "abc", "x", "x x x"},
      {"aaa", "aa", "a", "aa"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},
      {"ab", "abc", "x", "ab"},
      {"Hello World", "O", "0", "Hell0 W0rld"},
      // The new text is not searched again.
      {"a<#N>b", "<#n>", "<#N><#N>", "a<#N><#N>b"},
      {"<#A>", "<#a>", "", ""},
      // Letters beyond ASCII, in two bytes each.
      {"Grüße ÄPFEL äpfel", "äpfel", "Obst", "Grüße Obst Obst"},
      {"xÄy", "ä", "ae", "xaey"},
      {"ПРИВЕТ привет", "привет", "hi", "hi hi"},
      // Letters whose upper case would change the byte length stay as they are, so the
      // positions of the upper-cased copy still fit the text.
      {"ıabc", "ABC", "x", "ıx"},
      {"ſſ tag ſ", "TAG", "T", "ſſ T ſ"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ReplaceUpStr(c.Text, c.Old, c.New), c.Expected) << c.Text;
  }
}

TEST(ReplaceUpStrings, RewritesEveryLine) {
  TStringList list;
  list.Add("<#A> and <#a>");
  list.Add("none");
  list.Add("");
  list.Add("x=<#A>");
  ReplaceUpStrings(list, "<#a>", "1");
  // The lines are read by index below, so a wrong count has to stop the test here.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Get(0), "1 and 1");
  EXPECT_EQ(list.Get(1), "none");
  EXPECT_EQ(list.Get(2), "");
  EXPECT_EQ(list.Get(3), "x=1");
}

// Sets TMPDIR for the lifetime of the object.
class TTempDirEnv {
 public:
  explicit TTempDirEnv(const std::string& value) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv("TMPDIR"))
      FOld = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TTempDirEnv() {
    // A variable that was not set before is removed again, which is not the same as leaving it
    // empty.
    if (FOld) {
      setenv("TMPDIR", FOld->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> FOld;
};

// The count is in pieces and not in bytes, so a piece may be a letter of several bytes.
std::string Repeat(const std::string& piece, size_t count) {
  std::string result;
  for (size_t i = 0; i < count; ++i)
    result += piece;
  return result;
}

TEST(GetTempDir, ReturnsTheSystemFolderUpTo1024Characters) {
  {
    TTempDirEnv env("/var/tmp/merivo/");
    EXPECT_EQ(GetTempDir(), "/var/tmp/merivo/");
  }
  {
    // 1024 characters in 2046 bytes: the limit counts characters.
    const std::string folder = "/" + Repeat("ä", 1022) + "/";
    TTempDirEnv env(folder);
    EXPECT_EQ(GetTempDir(), folder);
  }
  {
    // 1 + 1023 + 1 makes 1025 characters, one over the limit. The result is then empty and not a
    // shortened path.
    TTempDirEnv env("/" + Repeat("a", 1023) + "/");
    EXPECT_EQ(GetTempDir(), "");
  }
}

TEST(IncludeTrailingBackslash, AppendsTheDelimiterWhenMissing) {
  EXPECT_EQ(IncludeTrailingBackslash("/tmp"), "/tmp/");
  EXPECT_EQ(IncludeTrailingBackslash("/tmp/"), "/tmp/");
  // An empty path gets the delimiter too, which turns it into the root folder.
  EXPECT_EQ(IncludeTrailingBackslash(""), "/");
  EXPECT_EQ(IncludeTrailingBackslash("dir/ä"), "dir/ä/");
  // A backslash is an ordinary character on this platform.
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Temp\\"), "C:\\Temp\\/");
}

}  // namespace
}  // namespace merivo
