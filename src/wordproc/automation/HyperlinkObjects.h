#pragma once

#include <memory>
#include <optional>

#include <merivo/host/AutoObject.h>
#include <merivo/wordproc/automation/Instance.h>

namespace merivo::wordproc {

// The hyperlinks of a story (Document.Hyperlinks: the main story, read when called) or of a
// span of one (Range.Hyperlinks, Selection.Hyperlinks): Count, Item and Add. A Hyperlink
// answers Address and SubAddress (read and written), TextToDisplay and Range.
DispatchPtr NewHyperlinksObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document,
                                TNodePtr<TStory> story = nullptr,
                                std::optional<std::pair<TAnchor, TAnchor>> span = std::nullopt);

}  // namespace merivo::wordproc
