#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <merivo/datasets/Records.h>

namespace merivo {
namespace {

using namespace std::string_literals;

TEST(PackedRecordsTest, EveryKindOfValueComesBackAsItWasAdded) {
  const TRecord first = {std::monostate(),
                         ""s,
                         "Zürich\0x"s,
                         std::string(300, 'a'),
                         std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(),
                         -0.0,
                         1e300,
                         true,
                         false,
                         TDateTime{46013.5}};
  const TRecord second = {int64_t(7), "x"s};
  TPackedRecords records;
  records.Add(first);
  records.Add(second);
  records.Add(TRecord{});
  ASSERT_EQ(records.size(), 3u);
  for (size_t field = 0; field < first.size(); ++field)
    EXPECT_EQ(records.Value(0, field), first[field]) << "field " << field;
  EXPECT_TRUE(std::signbit(std::get<double>(records.Value(0, 6))));
  EXPECT_EQ(records.Value(1, 0), TFieldValue(int64_t(7)));
  EXPECT_EQ(records.Value(1, 1), TFieldValue("x"s));
  // Past the fields of a record, and in a record without any: null.
  EXPECT_EQ(records.Value(1, 2), TFieldValue());
  EXPECT_EQ(records.Value(2, 0), TFieldValue());
  EXPECT_EQ(WidestValue(records, 3), 300);
}

TEST(PackedRecordsTest, ConvertReplacesEachValueByField) {
  TPackedRecords records;
  records.Add(TRecord{"12"s, "keep"s});
  records.Add(TRecord{std::monostate(), "also"s});
  records.Convert([](size_t field, TFieldValue value) {
    const auto* text = std::get_if<std::string>(&value);
    return field == 0 && text ? TFieldValue(int64_t(std::stoll(*text))) : value;
  });
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.Value(0, 0), TFieldValue(int64_t(12)));
  EXPECT_EQ(records.Value(0, 1), TFieldValue("keep"s));
  EXPECT_EQ(records.Value(1, 0), TFieldValue());
  EXPECT_EQ(records.Value(1, 1), TFieldValue("also"s));
}

}  // namespace
}  // namespace merivo
