#include <merivo/core/Problems.h>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

std::string ProblemQuote(const std::string& text, size_t limit) {
  const std::string line = Trim(text);
  return OnOneLine(Utf8Length(line) <= limit ? line : Utf8Left(line, limit) + "...");
}

void TMerivo::ReportProblem(const std::string& problem, const std::string& text,
                            size_t quoteLimit) {
  AddProblem(
      {problem, FStory ? FStory->Name() : "", ProblemQuote(FValueMarks.Plain(text), quoteLimit)});
}

void TMerivo::AddProblem(TWRProblem problem) {
  FProblems.push_back(std::move(problem));
  if (FOnProblem)
    FOnProblem(this, FProblems.back());
}

}  // namespace merivo
