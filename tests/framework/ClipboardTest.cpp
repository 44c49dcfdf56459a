/*
 * Checks that new text replaces a copied object on the clipboard, and that WaitForCopy blocks
 * between BeginCopy and EndCopy, even when another thread ends the copy.
 */
#include <merivo/framework/Clipboard.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace merivo {
namespace {

TEST(ClipboardTest, SettingTextReplacesACopiedObject) {
  TClipboard clipboard;
  clipboard.SetData("Merivo.Content", std::make_shared<int>(7), "seven");
  EXPECT_TRUE(clipboard.HasFormat("Merivo.Content"));
  EXPECT_EQ(*std::static_pointer_cast<const int>(clipboard.GetData("Merivo.Content")), 7);
  EXPECT_EQ(clipboard.GetData("Other"), nullptr);
  // Even an empty text counts as new content and drops the object.
  clipboard.SetAsText("");
  EXPECT_FALSE(clipboard.HasFormat("Merivo.Content"));
  EXPECT_EQ(clipboard.AsText(), "");
}

TEST(ClipboardTest, WaitForCopyReturnsAtOnceWhenNoCopyIsInFlight) {
  TClipboard clipboard;
  clipboard.SetAsText("done");
  EXPECT_TRUE(clipboard.WaitForCopy(0));
}

TEST(ClipboardTest, WaitForCopyWaitsForACopyStillInFlight) {
  TClipboard clipboard;
  clipboard.BeginCopy();
  EXPECT_FALSE(clipboard.WaitForCopy(1));  // nobody completes it: the wait gives up

  std::atomic<bool> completed = false;
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clipboard.SetAsText("copied");
    // The flag is set before EndCopy, so a wait that returned before the copy had ended could be
    // caught by finding it still false.
    completed = true;
    clipboard.EndCopy();
  });
  EXPECT_TRUE(clipboard.WaitForCopy(10000));
  EXPECT_TRUE(completed);
  EXPECT_EQ(clipboard.AsText(), "copied");
  writer.join();
}

}  // namespace
}  // namespace merivo
