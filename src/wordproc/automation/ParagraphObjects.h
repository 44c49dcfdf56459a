#pragma once

#include <memory>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/automation/Instance.h>

namespace merivo::wordproc {

// The paragraphs whose text a span of a story touches, in order: from the one holding its
// start to the one holding its last character (the start's alone for an empty span).
std::vector<TNodePtr<TParagraph>> ParagraphsBetween(const TStory& story, const TAnchor& start,
                                                    const TAnchor& end);

// Those paragraphs as automation gives them (Range.Paragraphs):
// Count and Item(i), each a Paragraph with its Range.
DispatchPtr NewParagraphsObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                                TAnchor start, TAnchor end);

}  // namespace merivo::wordproc
