/*
 * Guards the word processor's automation objects: CheckUsable refuses members once the application
 * has quit or the document is closed, and Story refuses text no longer attached to it.
 */
#include <merivo/wordproc/automation/WordObject.h>

namespace merivo::wordproc {

void TWordObject::CheckUsable(const TDispName& member) const {
  if (FInstance->HasQuit()) {
    throw EOleException(ObjectName() + "." + member.Str() + ": the application has quit");
  }
  // An object that belongs to no document has a null FDocument.
  if (FDocument && FDocument->Closed()) {
    throw EOleException(ObjectName() + "." + member.Str() + ": the document " + FDocument->Name() +
                        " has been closed");
  }
}

TStory& TStorySpanObject::Story(const TAutoArgs& args) const {
  TStory& story = FStory ? *FStory : FDocument->Model().Main();
  if (!story.IsAttachedStory() || story.Document() != &FDocument->Model())
    args.Fail("the text has been deleted");
  return story;
}

}  // namespace merivo::wordproc
