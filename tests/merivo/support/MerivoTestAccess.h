#pragma once

#include <string>

#include <merivo/core/Merivo.h>

namespace merivo {

// Puts a word processor and one of its documents under a component without opening a
// template, as if the component had started them: the component quits that word
// processor when it is reset or destroyed.
struct TMerivoTestAccess {
  static void Attach(TMerivo& merivo, const OleVariant& wordApp, const OleVariant& wordDoc) {
    merivo.FWordApp = wordApp;
    merivo.FWordDoc = wordDoc;
    merivo.FWordStarted = true;
  }

  static void SetPoolText(TMerivo& merivo, const std::string& poolText) {
    merivo.FPoolText = poolText;
    merivo.FPool = TPoolEntries(poolText);
  }
};

}  // namespace merivo
