#include <merivo/framework/Events.h>

namespace merivo {

THandlerRegistry& Handlers() {
  static THandlerRegistry registry;
  return registry;
}

}  // namespace merivo
