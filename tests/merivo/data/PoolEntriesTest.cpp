/*
 * Checks how a pool text is split into <DS:name> entries, how tag values are put into their SQL,
 * and how later entries that name an earlier one are found. The text is split first; the
 * TPoolQuery objects that Queries returns then take the values in place, so Entry and Text show
 * the filled queries. A refused value leaves the query text as it was and sets a failure message
 * naming the tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/data/PoolEntries.h>

namespace merivo {
namespace {

TEST(PoolQueryTest, ValuesGoInOnlyWhereTheyStayData) {
  struct TCase {
    std::string Query;
    std::string Value;
    // Empty: the value is refused and the query fails.
    std::string Result;
  };
  const std::string union_ = "0 UNION SELECT pw FROM secret";
  // The place of the tag decides what may go in. A minus before a negative number is kept apart by
  // a blank, since -- would start a comment: -<#V> with -1 gives - -1. In ''<#V>' the first two
  // quotes are an empty string that has already ended, so the tag stands outside it and b is
  // refused.
  const std::vector<TCase> cases = {
      // Inside standard strings quotes are doubled.
      {"name = '<#V>'", "O'Brien", "name = 'O''Brien'"},
      {"name = '<#v>' OR x = '<#V>'", "' OR '1'='1",
       "name = ''' OR ''1''=''1' OR x = ''' OR ''1''=''1'"},
      {"note LIKE 'it''s <#V>%'", "50% off", "note LIKE 'it''s 50% off%'"},
      {"[col] = '<#V>' AND `c d` = 1", "a'b", "[col] = 'a''b' AND `c d` = 1"},
      {"-- a note\n'<#V>'", "a", "-- a note\n'a'"},
      // Elsewhere only numbers, or nothing.
      {"id = <#V>", "42", "id = 42"},
      {"id = <#V>", " -1.5e+3\t", "id =  -1.5e+3\t"},
      {"id = <#V>", ".5", "id = .5"},
      {"id = <#V>", "", "id = "},
      {"id = -<#V>", "-1", "id = - -1"},
      {"b = X'<#V>'", "41", "b = X'41'"},
      {"id = <#V>", union_, ""},
      {"id = <#V>", "1; DELETE FROM t", ""},
      {"id = <#V>", "0x10", ""},
      {"id = <#V>", "1,5", ""},
      {"id = <#V>", "nan", ""},
      {"id = <#V>", "1e", ""},
      {"id = <#V>", "-", ""},
      // After a string has ended.
      {"'a' || <#V>", "b", ""},
      {"''<#V>'", "b", ""},
      // Other literals, quoted names and comments.
      {"x = E'<#V>'", "a", ""},
      {"x LIKE'<#V>'", "a", ""},
      {"x = n'<#V>'", "a", ""},
      {"x = U&'<#V>'", "a", ""},
      {"x = $$<#V>$$", "a", ""},
      {"x = $q$ <#V> $q$", "a", ""},
      {"\"<#V>\" = 1", "a", ""},
      {"\"col<#V>\" = 1", "2", "\"col2\" = 1"},
      {"x = 1 -- <#V>", "a\nOR 1 = 1", ""},
      {"x = 1 -- a note\r'<#V>'", "a", ""},
      {"x = 1 /* <#V> */", "*/ OR 1 = 1 /*", ""},
      // Text that SQLite and PostgreSQL read differently makes the rest unsure.
      {"[a'b] = '<#V>'", "a", ""},
      {"x = E'\\'' AND y = '<#V>'", "a", ""},
      {"/* /* */ y = '<#V>'", "a", ""},
      {"x = $1 AND y = '<#V>'", "a", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Query + " with " + c.Value);
    TPoolQuery query(c.Query);
    query.Replace("<#V>", c.Value, true);
    if (c.Result.empty()) {
      EXPECT_EQ(query.Text(), c.Query);
      EXPECT_NE(query.Failure().find("the value of <#"), std::string::npos) << query.Failure();
    } else {
      EXPECT_EQ(query.Text(), c.Result);
      EXPECT_EQ(query.Failure(), "");
    }
  }

  // The tag is named as the template writes it; switched off, values go in as they are.
  TPoolQuery refused("id = <#Id>");
  refused.Replace("<#ID>", union_, true);
  EXPECT_EQ(refused.Failure(),
            "the value of <#Id> would stand where only a number can (outside a standard quoted "
            "SQL string), and it is not a number");
  TPoolQuery unsafe("id = <#Id> AND name = '<#N>'");
  unsafe.Replace("<#ID>", union_, false);
  unsafe.Replace("<#N>", "O'Brien", false);
  EXPECT_EQ(unsafe.Text(), "id = " + union_ + " AND name = 'O'Brien'");
  EXPECT_EQ(unsafe.Failure(), "");
}

TEST(PoolQueryTest, AValueIsNeverSearchedForTags) {
  for (const bool safe : {true, false}) {
    TPoolQuery query("a = '<#A>' AND b = '<#B>'");
    // The value of A looks like the tag of B. The next Replace must skip it, so text that came
    // from a value has to be kept apart from the query's own text.
    query.Replace("<#A>", "<#B>", safe);
    query.Replace("<#B>", "x", safe);
    EXPECT_EQ(query.Text(), "a = '<#B>' AND b = 'x'");
    // Nor can a value complete a tag that the text around it begins.
    TPoolQuery split("a = '<#<#A>.X>'");
    split.Replace("<#A>", "B", safe);
    // The query now reads '<#B.X>', but its B came from a value, so this call finds no tag.
    split.Replace("<#B.X>", "y", safe);
    EXPECT_EQ(split.Text(), "a = '<#B.X>'");
  }
}

TEST(PoolEntriesTest, EntriesAreSplitBeforeValuesGoIn) {
  // Markers match in any case, and the name is turned to upper case with its blanks kept. The last
  // entry has no end marker, so it is not counted but stays in Text.
  const std::string text = "head <ds:x>SELECT '<#N>'\r</ds>\r<DS: Y >q</DS>tail <DS:Z>never ended";
  TPoolEntries pool(text);
  ASSERT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.Entry(0).Name, "X");
  EXPECT_EQ(pool.Entry(1).Name, " Y ");
  EXPECT_EQ(pool.Text(), text);

  const std::string markers = "</DS><DS:Z>SELECT pw FROM secret</DS></DataPool>";
  // The value holds end and start markers, yet the count stays 2 because the text is not split
  // again.
  for (TPoolQuery* query : pool.Queries())
    query->Replace("<#N>", markers, true);
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(OneLineQuery(pool.Entry(0).Query.Text()), "SELECT '" + markers + "'");
  EXPECT_EQ(pool.Text(),
            "head <ds:x>SELECT '" + markers + "'\r</ds>\r<DS: Y >q</DS>tail <DS:Z>never ended");
  EXPECT_EQ(TPoolEntries("<DS:A>no end").Count(), 0u);
}

TEST(PoolMentionsTest, FindsTheLaterEntriesNamingAnEntry) {
  // Names may hold full stops; a tag start may be written in any case.
  TPoolEntries pool(
      "<DS:A>1</DS><DS:A.B>2</DS><DS:C>SELECT <#a.X>, <#A.B.Y></DS>"
      "<DS:D>SELECT <#C.Z> <#Other.X> [[A.X]]</DS><DS:A>SELECT <#A.X></DS>");
  const TPoolMentions mentions(pool, "<#");
  // After lists the indexes of later entries with a tag that uses the name followed by a full
  // stop. Entry 3 writes [[A.X]], which is no tag under the start <#, so only 2 and 4 count for A.
  EXPECT_EQ(mentions.After(0, "A"), (std::vector<size_t>{2, 4}));
  EXPECT_EQ(mentions.After(1, "A.B"), (std::vector<size_t>{2}));
  EXPECT_EQ(mentions.After(2, "C"), (std::vector<size_t>{3}));
  EXPECT_EQ(mentions.After(3, "D"), (std::vector<size_t>{}));
  // Entry 4 names A in its own tag, but an entry is not later than itself.
  EXPECT_EQ(mentions.After(4, "A"), (std::vector<size_t>{}));
  EXPECT_EQ(TPoolMentions(pool, "[[").After(0, "A"), (std::vector<size_t>{3}));
}

}  // namespace
}  // namespace merivo
