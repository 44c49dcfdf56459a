#pragma once

#include <string>

#include <merivo/framework/Classes.h>
#include <merivo/framework/DateUtils.h>
#include <merivo/framework/Export.h>

// Text, date, SQL and path routines for host programs. Strings are UTF-8; positions and
// lengths are 1-based byte positions, 0 meaning "does not occur".

namespace merivo {

// True when the query only reads: it contains SELECT and writes at most to tables named #t...
MERIVO_EXPORT bool CheckQuery(const std::string& query);

// The date as "Mmm D YYYY" (English month abbreviation), in double quotes when quoted.
MERIVO_EXPORT std::string DateToSQLA(TDateTime date, bool quoted);

// The name inside the first prefix...postfix tag; tagStart and tagLength locate the tag.
// When the prefix is repeated at once ("<#<#NAME>"), the tag starts at the last repetition.
MERIVO_EXPORT std::string FindTag(const std::string& text, const std::string& prefix,
                                  const std::string& postfix, int& tagStart, int& tagLength);

// The text between the first opening mark and the next closing mark; empty when either is missing.
MERIVO_EXPORT std::string GetTextBetween(const std::string& text, const std::string& openingMark,
                                         const std::string& closingMark);

// The text with every occurrence of oldPattern, case ignored, replaced by newPattern.
MERIVO_EXPORT std::string ReplaceUpStr(const std::string& text, const std::string& oldPattern,
                                       const std::string& newPattern);

// Applies ReplaceUpStr to every line of the list in place.
MERIVO_EXPORT void ReplaceUpStrings(TStrings& list, const std::string& oldPattern,
                                    const std::string& newPattern);

// The system's folder for temporary files; empty when it has none or it exceeds 1024 characters.
MERIVO_EXPORT std::string GetTempDir();

// The path ending in the path delimiter; an empty path gives the delimiter alone.
MERIVO_EXPORT std::string IncludeTrailingBackslash(const std::string& path);

}  // namespace merivo
