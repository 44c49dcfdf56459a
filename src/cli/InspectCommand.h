#pragma once

#include <string>

#include <merivo/cli/Command.h>

namespace merivo::cli {

// `merivo inspect TEMPLATE [--prefix P] [--postfix Q] [--json]`: what a template needs and
// what is wrong with it, read without data.
class TInspectCommand : public ICommand {
 public:
  void Define(CLI::App& command) override;
  // 0 without problems, 3 with problems (listed either way).
  int Run() override;

 private:
  std::string FTemplateFile;
  std::string FPrefix = "<#";
  std::string FPostfix = ">";
  bool FJson = false;
};

}  // namespace merivo::cli
