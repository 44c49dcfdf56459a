#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <merivo/wordproc/model/Position.h>
#include <merivo/wordproc/model/Table.h>

namespace merivo::wordproc {

// Properties of a table made in this layer: automatic width, single borders around and
// between cells.
inline constexpr const char* kNewTablePropsXml =
    R"(<w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>)"
    R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(</w:tblBorders><w:tblLook w:val="04A0"/></w:tblPr>)";

// The width text can take at a position, in twips: that of the enclosing cell, of the
// text box, or of the document's last section.
int64_t AvailableWidthTwips(const TAnchor& at);

// Puts a new table of rows x columns at an insertion point, splitting its paragraph when
// the point is inside it; at a paragraph's start the table goes in front of the paragraph.
// The columns share the available width; the cells take the paragraph's formatting and the
// character formatting at the point.
TTable& AddTable(const TAnchor& at, size_t rows, size_t columns);

// A copy of a row with empty cells that keep each cell's properties and the paragraph
// and character formatting of its first paragraph.
TNodePtr<TRow> EmptyCopyOfRow(const TRow& row);
// Inserts count empty copies of a row above it; returns the first.
TRow& InsertRowsAbove(TRow& row, size_t count);
// The row whose first position a (normalized) anchor stands at, or null.
TRow* RowStartingAt(const TAnchor& at);
// Inserts copies of the rows of a table above a row (of another table, or the same) and
// returns how many characters they hold.
size_t InsertRowCopies(TRow& row, const TTable& rows);
// Appends an empty copy of the table's last row.
TRow& AppendRowCopy(TTable& table);
// Deletes the rows from first to last (of one table); a table left without rows is
// removed. Returns the start of the row that took first's place, or the position after
// the table when none did.
TAnchor DeleteRows(TRow& first, TRow& last);

// The innermost row holding a leaf, or null outside tables; its 1-based number.
TRow* RowOf(const TNode& leaf);
size_t RowNumber(const TRow& row);

// Columns of a table by its grid; setting a column's width sets the cells in it.
size_t ColumnCount(const TTable& table);
void SetColumnWidth(TTable& table, size_t column, int64_t twips);

}  // namespace merivo::wordproc
