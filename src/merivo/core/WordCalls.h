#pragma once

#include <cstdint>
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

// Searches text forward from an insertion point at from, as far as the story goes (a
// search that its story's index can speed up, unlike one inside a selection); whether
// it was found before end. The hit is then the selection.
bool FindBefore(const OleVariant& wordApp, const std::string& text, int64_t from, int64_t end);

// Puts the selection's Start, then its End: the span from start to end is selected.
void SelectSpan(const OleVariant& selection, int64_t start, int64_t end);
// Deletes the selected text (Selection.Delete); a hyperlink whose text went whole goes
// too, so that removed content leaves no empty link behind it.
void DeleteSelection(const OleVariant& selection);
// The selection's Start and End.
int64_t SelectionStart(const OleVariant& selection);
int64_t SelectionEnd(const OleVariant& selection);

}  // namespace merivo
