#include <merivo/core/Problems.h>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

const size_t kQuoteLimit = 60;

}  // namespace

std::string ProblemQuote(const std::string& text) {
  std::string line = Trim(text);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < ' ')
      c = ' ';
  }
  if (Utf8Length(line) <= kQuoteLimit)
    return line;
  return Utf8Left(line, kQuoteLimit) + "...";
}

void TMerivo::ReportProblem(const std::string& problem, const std::string& text) {
  AddProblem({problem, FStory ? FStory->Name() : "", ProblemQuote(text)});
}

void TMerivo::AddProblem(TWRProblem problem) {
  FProblems.push_back(std::move(problem));
  if (FOnProblem)
    FOnProblem(this, FProblems.back());
}

}  // namespace merivo
