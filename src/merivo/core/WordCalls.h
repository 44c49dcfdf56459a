#pragma once

#include <string>

#include <merivo/host/OleVariant.h>

namespace merivo {

// Selection.Find.Execute on the application's selection in the plain forward form:
// MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike and MatchAllWordForms
// False, Forward True, Format False, with the given Wrap, replacement and Replace.
// Returns Execute's result.
bool FindExecute(const OleVariant& wordApp, const std::string& findText, int wrap,
                 const std::string& replaceWith, int replace);

// Selection.Find.Found: whether the last Execute found its text.
bool FindFound(const OleVariant& wordApp);

}  // namespace merivo
