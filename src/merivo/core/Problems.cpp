/*
 * Records each fault in FProblems before handing it to the problem event, its text shortened to a
 * one-line quote.
 */
#include <merivo/core/Problems.h>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

std::string ProblemQuote(const std::string& text, size_t limit) {
  std::string line = Trim(text);
  for (char& c : line) {
    // Without the cast, UTF-8 bytes above 127 would count as negative where char is signed and be
    // blanked.
    if (static_cast<unsigned char>(c) < ' ')
      c = ' ';
  }
  if (Utf8Length(line) <= limit)
    return line;
  // The dots come on top of the limit: 60 gives up to 63 characters.
  return Utf8Left(line, limit) + "...";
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
