#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <merivo/host/AutoObject.h>
#include <merivo/wordproc/automation/Instance.h>

namespace merivo::wordproc {

// Base of the word processor's automation objects: every member fails once the
// application has quit, and, for an object of a document, once the document is closed.
class TWordObject : public TAutoObject {
 protected:
  TWordObject(const TAutoClass& memberClass, std::shared_ptr<TWordInstance> instance,
              std::shared_ptr<TOpenDocument> document = nullptr)
      : TAutoObject(memberClass), FInstance(std::move(instance)), FDocument(std::move(document)) {}

  void CheckUsable(const TDispName& member) const override;

  std::shared_ptr<TWordInstance> FInstance;
  std::shared_ptr<TOpenDocument> FDocument;
};

// Base of the collections of a story, or of a span of one (InlineShapes, Hyperlinks): the
// main story when none is given.
class TStorySpanObject : public TWordObject {
 protected:
  TStorySpanObject(const TAutoClass& memberClass, std::shared_ptr<TWordInstance> instance,
                   std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story,
                   std::optional<std::pair<TAnchor, TAnchor>> span)
      : TWordObject(memberClass, std::move(instance), std::move(document)),
        FStory(std::move(story)),
        FSpan(std::move(span)) {}

  // The story, checked to be still in the document.
  TStory& Story(const TAutoArgs& args) const;

  TNodePtr<TStory> FStory;
  std::optional<std::pair<TAnchor, TAnchor>> FSpan;
};

// A member handler calling a method of the object's class.
template <class T>
TAutoClass::TMember Bind(OleVariant (T::*method)(const TAutoArgs&)) {
  return [method](TAutoObject& self, const TAutoArgs& args) {
    return (static_cast<T&>(self).*method)(args);
  };
}

// The value automation reports for a mixed state (wdUndefined).
inline constexpr int64_t kUndefined = 9999999;

}  // namespace merivo::wordproc
