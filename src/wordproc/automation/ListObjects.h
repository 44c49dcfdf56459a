#pragma once

#include <memory>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/automation/Instance.h>

namespace merivo::wordproc {

// Numbered and bulleted lists, as far as a span of a story holds them. A list is the
// paragraphs of one list instance (the w:numId of their own numbering properties; a
// paragraph numbered only through its style is not counted). Range.Lists gives the lists
// of the span, each with the paragraphs of it that lie in the span, in the order of their
// first paragraph: Count, Item(i); a List has its Range and ApplyListTemplate(template,
// ContinuePreviousList). Range.ListFormat gives the ListTemplate of the span's first list
// paragraph (nothing without one). Applying a list's own template with
// ContinuePreviousList False makes its paragraphs a new list instance of the same
// numbering that counts from 1 again; with True they join the template's list.
DispatchPtr NewListsObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                           TAnchor start, TAnchor end);
DispatchPtr NewListFormatObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                                TAnchor start, TAnchor end);

}  // namespace merivo::wordproc
