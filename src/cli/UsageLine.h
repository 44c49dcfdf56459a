#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace merivo::cli {

// Help whose usage line is the one given ("merivo render TEMPLATE -o OUT [OPTIONS]"), for
// a command whose arguments a form file may supply, so that CLI11 would show them as
// optional.
class TUsageLine : public CLI::Formatter {
 public:
  explicit TUsageLine(std::string usage) : FUsage(std::move(usage)) {}
  std::string make_usage(const CLI::App*, std::string) const override {
    return get_label("Usage") + ": " + FUsage + "\n";
  }

 private:
  std::string FUsage;
};

inline void SetUsageLine(CLI::App& command, const std::string& usage) {
  command.formatter(std::make_shared<TUsageLine>(usage));
}

}  // namespace merivo::cli
