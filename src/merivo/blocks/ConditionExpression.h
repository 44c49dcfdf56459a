#pragma once

#include <vector>

#include <merivo/tags/ValueMarks.h>

namespace merivo {

// What a condition comes to.
enum class TConditionOutcome {
  True,
  False,
  // It reads as an expression, but a lone operand is no number, True or False (an empty
  // value alone, say).
  NoTruth,
  // It does not read as an expression: an operator without its operands, an unclosed
  // quote or parenthesis, two operands side by side, nothing at all.
  DoesNotParse,
};

// Evaluates the text of a condition (what stands between "%IF " and "%THEN"), given as
// template text and values. The expression:
// - operands: numbers (12, -1.5, 2e3), text in single or double quotes ('Oslo', "",
//   a quote doubled inside), and bare text: what stands between operators, trimmed, blanks
//   inside kept (New York). A value is always operand text, whatever it holds; next to
//   template text without a blank between, it is part of that operand (<#Y>-01-01), and
//   between quotes part of the quoted text;
// - comparisons =, <> (also !=), <, <=, >, >=; AND, OR, NOT as words in any letter case;
//   parentheses. Comparisons bind tightest, then NOT, then AND, then OR;
// - two bare operands that both read as numbers compare as numbers, as ISO 8601 dates or
//   date-times (2026-11-01, 2026-11-01 14:05) as points in time, as True or False (any
//   letter case) as truth values; anything else, and quoted text, compares as text with
//   letter case counting;
// - a lone operand is true when it is a number above 0 or reads True, false when it is a
//   number not above 0 or reads False.
// Both sides of AND and OR are always evaluated, so a fault shows whatever the values.
TConditionOutcome EvaluateCondition(const std::vector<TValueMarks::TPiece>& pieces);

}  // namespace merivo
