#pragma once

#include <string>

#include <merivo/host/DB.h>

namespace merivo {

// The field type of a PostgreSQL column type (its type oid): smallint, integer and
// bigint integer; numeric, real and double precision float; money currency; boolean;
// date, time, timestamp and timestamptz date-time; bytea blob; text, varchar, char,
// uuid, json and every other type string.
TFieldType PgFieldType(unsigned int typeOid);
// The declared size of a column (varchar(30) gives 30, numeric(10,2) 10); 0 when none.
int PgDeclaredSize(unsigned int typeOid, int typeModifier);
// A value in PostgreSQL's text form as a field of that type holds it: numbers read
// through the one number reader, money in the "C" monetary locale ("-$1,234.50"),
// times of day on day 0, time zones dropped (the time stays as the session shows it),
// bytea's hex form as its bytes. A value that does not read (NaN, infinity, a date
// before Christ) stays text.
TFieldValue PgFieldValue(const std::string& text, unsigned int typeOid, TFieldType type);

}  // namespace merivo
