#pragma once

#include <memory>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>

namespace merivo::test {

// Records the automation calls made through wrapped objects while passing each call on
// to the real object. Objects returned by a wrapped object are wrapped too, so a chain
// such as Word.Selection.Find.Execute(...) is recorded with its whole path; wrapped
// objects passed as arguments reach the real object unwrapped.
//
// Lines read:
//   Doc.Content.Select()                  a method call
//   Word.Selection.Start -> 4             a property read of a value, with what it returned
//   Word.Selection.Text := ""             a property write
// Property reads that return an object are not listed: the path of the next call shows them.
// Strings are quoted with \r, \t and control characters written as escapes; a value passed
// by reference is marked with &.
class TCallRecorder {
 public:
  TCallRecorder();

  // A wrapper of target whose calls are recorded under the given name.
  OleVariant Wrap(const OleVariant& target, const std::string& name) const;

  const std::vector<std::string>& Lines() const;
  // The recorded lines that begin with prefix, in call order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
  void Clear() const;

 private:
  std::shared_ptr<std::vector<std::string>> FLines;
};

}  // namespace merivo::test
