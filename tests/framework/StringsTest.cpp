/*
 * Checks TStringList as an editable list, as name=value lines and as one text. Lines builds a list
 * from a vector and All reads one back, so whole lists are compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/framework/Classes.h>

namespace merivo {
namespace {

TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const auto& line : lines)
    list.Add(line);
  return list;
}

std::vector<std::string> All(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list.Strings(i));
  return lines;
}

TEST(Strings, EditingTheList) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("d"), 1);
  // The first two inserts go before b and before d; index 4 equals Count, where Insert appends.
  list.Insert(0, "a");
  list.Insert(2, "c");
  list.Insert(4, "e");
  EXPECT_EQ(All(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  list.Put(1, "B");
  list.Delete(4);
  list.Delete(0);
  EXPECT_EQ(All(list), (std::vector<std::string>{"B", "c", "d"}));
  EXPECT_EQ(list.IndexOf("b"), 0);
  EXPECT_EQ(list.IndexOf("x"), -1);
  for (const int bad : {-1, 3}) {
    EXPECT_THROW(list.Get(bad), Exception) << bad;
    EXPECT_THROW(list.Put(bad, "x"), Exception) << bad;
    EXPECT_THROW(list.Delete(bad), Exception) << bad;
  }
  EXPECT_THROW(list.Insert(4, "x"), Exception);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(Strings, NamesAndValues) {
  const TStringList list =
      Lines({"Name=Smith", "plain line", "Sum=1=2", "NAME=Jones", "=empty", "Key=", "City = Oslo"});
  EXPECT_EQ(list.Names(0), "Name");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.Names(2), "Sum");
  EXPECT_EQ(list.Names(4), "");

  // The index tells an empty value from a missing name: Key is at 5 and Missing at -1, both with
  // an empty value. The empty name matches =empty at 4, not the plain line before it.
  struct Case {
    std::string name, value;
    int index;
  } cases[] = {
      {"name", "Smith", 0},  // case is ignored; the first line with the name wins
      {"NAME", "Smith", 0},   {"Sum", "1=2", 2},      // split at the first "="
      {"plain line", "", -1},                         // a line without "=" has no name
      {"Key", "", 5},         {"City ", " Oslo", 6},  // blanks belong to name and value
      {"City", "", -1},       {"", "empty", 4},      {"Missing", "", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list.GetValue(c.name), c.value) << c.name;
    EXPECT_EQ(list.Values(c.name), c.value) << c.name;
    EXPECT_EQ(list.IndexOfName(c.name), c.index) << c.name;
  }
}

// SetValue rewrites the whole line, so a=1 becomes A=9 in the caller's spelling. The second match
// stays, and an empty value is stored, not taken as a deletion.
TEST(Strings, SetValueChangesTheFirstLineOrAddsOne) {
  TStringList list = Lines({"a=1", "A=2"});
  list.SetValue("A", "9");
  list.SetValue("b", "");
  EXPECT_EQ(All(list), (std::vector<std::string>{"A=9", "A=2", "b="}));
}

// LF, CR LF and CR each end a line, and a final one starts no further line. LF followed by CR
// counts as two ends, hence the empty line in the last case.
TEST(Strings, TextJoinsAndSplitsLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TStringList list = Lines({"stale"});
    list.SetText(c.text);
    EXPECT_EQ(All(list), c.lines) << c.text;
  }
  // Each line gets a line feed, the last too, so text without a final one comes back longer than
  // it went in.
  EXPECT_EQ(Lines({"a", "", "b"}).Text(), "a\n\nb\n");
  EXPECT_EQ(TStringList().Text(), "");
}

TEST(Strings, AssignCopiesTheLines) {
  TStringList source = Lines({"x=1", "y=2"});
  TStringList dest = Lines({"old"});
  dest.Assign(source);
  source.Put(0, "x=changed");
  EXPECT_EQ(All(dest), (std::vector<std::string>{"x=1", "y=2"}));
  // Self-assignment must not clear the list before copying from it.
  dest.Assign(dest);
  EXPECT_EQ(dest.Count(), 2);
}

}  // namespace
}  // namespace merivo
