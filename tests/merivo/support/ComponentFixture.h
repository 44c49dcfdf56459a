#pragma once

#include <gtest/gtest.h>

#include <merivo/core/Merivo.h>
#include "merivo/support/CallRecorder.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo::test {

// A component with a document of the test's own word processor under it; its calls to
// the word processor can go through a recorder.
class TComponentFixture : public ::testing::Test {
 protected:
  void Load(const TTestDocument& document) {
    FDoc = FWord.Open(document);
    TMerivoTestAccess::Attach(FMerivo, FWord.App(), FDoc);
  }

  // As Load, with every call of the component recorded.
  void LoadRecorded(const TTestDocument& document) {
    FDoc = FWord.Open(document);
    AttachRecorded();
  }

  void AttachRecorded() {
    TMerivoTestAccess::Attach(FMerivo, FRecorder.Wrap(FWord.App(), "Word"),
                              FRecorder.Wrap(FDoc, "Doc"));
  }

  TTestWord FWord;
  TCallRecorder FRecorder;
  TMerivo FMerivo{nullptr};
  OleVariant FDoc;
};

}  // namespace merivo::test
