#pragma once

#include <functional>
#include <string>

#include <merivo/inspect/Inspection.h>

namespace merivo {

// Takes one problem of the story being read: its kind and the text at fault.
using TProblemSink = std::function<void(const std::string& problem, const std::string& text)>;

// The tags and table markers of a story's text, paired as the tag step pairs them.
void ReadTags(const std::string& text, const TWRMarks& marks, TStoryFindings& story,
              const TProblemSink& problem);

// The hyperlinks of the story selected whose addresses are tags, counted as link tags
// (link:NAME).
void ReadLinkAddresses(const OleVariant& wordApp, const TWRMarks& marks, TStoryFindings& story);

// The conditional blocks and enumerator groups of a story's text, paired and counted as
// the steps that work them out do; a condition that cannot come to a truth value whatever
// its tags' values is a problem.
void ReadBlocks(const std::string& text, const TWRMarks& marks, TStoryFindings& story,
                const TProblemSink& problem);

// Takes the data pool block out of the text as a run does and reads its entries; false
// when the text holds no block.
bool ReadPool(std::string& text, const TWRMarks& marks, TTemplateFindings& findings,
              const TProblemSink& problem);

}  // namespace merivo
