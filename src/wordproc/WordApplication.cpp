/*
 * Creates application objects, each on a new TWordInstance, and registers a factory that holds the
 * file support and passes it to every instance.
 */
#include <merivo/wordproc/WordApplication.h>

#include <merivo/host/ComObj.h>
#include <merivo/wordproc/automation/Objects.h>

namespace merivo::wordproc {

DispatchPtr CreateWordApplication(std::shared_ptr<IDocumentFiles> files) {
  return NewApplicationObject(std::make_shared<TWordInstance>(std::move(files)));
}

void RegisterWordApplication(std::shared_ptr<IDocumentFiles> files) {
  RegisterOleServer(kWordProgId, [files] { return CreateWordApplication(files); });
}

}  // namespace merivo::wordproc
