#include <merivo/framework/SysUtils.h>

#include <gtest/gtest.h>

namespace merivo {
namespace {

TEST(SysUtils, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim("  \t\r\nabc d\x07 \x01"), "abc d");
  EXPECT_EQ(Trim(" \r\n "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(SysUtils, UpperCaseMapsLettersAndKeepsByteLength) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc xyz 09", "ABC XYZ 09"},
      {"äöü ß ÿ", "ÄÖÜ ß Ÿ"},          // ß has no single upper-case letter
      {"straße ćđž", "STRAßE ĆĐŽ"},    // Latin Extended-A
      {"αβγ ς", "ΑΒΓ Σ"},              // Greek, final sigma
      {"привет ёж", "ПРИВЕТ ЁЖ"},      // Cyrillic
      {"ı ſ", "ı ſ"},                  // mappings that would change the length stay
      {"日本 \xff x", "日本 \xff X"},  // other scripts and stray bytes pass through
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
    EXPECT_EQ(UpperCase(c.in).size(), c.in.size()) << c.in;
  }
  EXPECT_EQ(LowerCase("ÄBC Ж"), "äbc ж");
  EXPECT_TRUE(SameText("Straße", "STRAßE"));
  // Only letters differ in case: @ and `, [ and { are one bit apart as a and A are.
  struct {
    const char* a;
    const char* b;
    bool same;
  } pairs[] = {{"Amount", "aMOUNT", true}, {"a@b", "a`b", false}, {"x[1]", "x{1}", false},
               {"ÄRGER", "ärger", true},   {"Äa", "äB", false},   {"ab", "abc", false}};
  for (const auto& p : pairs) {
    EXPECT_EQ(SameText(p.a, p.b), p.same) << p.a << " / " << p.b;
  }
}

TEST(SysUtils, Utf8CountsCharactersAndNeverCutsOne) {
  EXPECT_EQ(Utf8Length("aä日"), 3u);
  EXPECT_EQ(Utf8Left("aä日b", 2), "aä");
  EXPECT_EQ(Utf8Left("aä", 10), "aä");
  EXPECT_EQ(Utf8Length("\xe6\x97"), 2u);  // truncated sequence: two stray bytes
}

}  // namespace
}  // namespace merivo
