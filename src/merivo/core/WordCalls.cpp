#include <merivo/core/WordCalls.h>

namespace merivo {

bool FindExecute(const OleVariant& wordApp, const std::string& findText, int wrap,
                 const std::string& replaceWith, int replace) {
  return wordApp.Get("Selection")
      .Get("Find")
      .Call("Execute",
            {findText, false, false, false, false, false, true, wrap, false, replaceWith, replace})
      .AsBoolean();
}

bool FindFound(const OleVariant& wordApp) {
  return wordApp.Get("Selection").Get("Find").Get("Found").AsBoolean();
}

}  // namespace merivo
