#pragma once

#include <string>

#include <merivo/datasets/Records.h>
#include <merivo/host/DB.h>

namespace merivo {

// The field type of a declared column type: INT-like types integer, REAL, FLOAT, DOUBLE,
// NUMERIC and DECIMAL float, CURRENCY and MONEY currency, DATE, DATETIME and TIMESTAMP
// date-time, BOOLEAN boolean, BLOB blob, any other string. ftUnknown when nothing is
// declared. A declared size or scale (DECIMAL(10,2)) says nothing of the values.
TFieldType FieldTypeOfDeclared(const std::string& declared);
// The size in a declared type: VARCHAR(30) gives 30, DECIMAL(10,2) 10; 0 when none.
int DeclaredSize(const std::string& declared);
// The field type of a column without declared type, from its values: integer when all
// are integers, float when all are numbers, string otherwise (and when all are null).
TFieldType FieldTypeOfValues(const TPackedRecords& records, int column);
// A stored value as a field of that type holds it, where it reads without loss; any
// other value is kept as stored (SQLite types values, not columns: a real in an INTEGER
// column, text in a DATE column). Date-times stored as numbers follow SQLite's date
// functions: an integer counts Unix seconds, a real Julian days.
TFieldValue ToFieldType(const TFieldValue& stored, TFieldType type);

}  // namespace merivo
