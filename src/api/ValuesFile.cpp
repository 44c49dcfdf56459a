/*
 * Turns a values file or standard input into NAME=VALUE lines. ReadValuesFile loads the whole
 * text, drops a byte order mark and picks one of two parsers, by the file's name or, for standard
 * input, by its first character. Both pass their names through ValueLine, so the same name rules
 * hold for either format. The first fault ends the reading with an Exception, and no partial list
 * is returned.
 */
#include <merivo/api/ValuesFile.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <merivo/api/StandardStreams.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

namespace {

std::string ReadSource(const std::string& fileName) {
  if (fileName == kStandardStream)
    return ReadStandardInput();
  // Must come before the open, which on a FIFO would block until a writer appears.
  CheckInputFile(fileName, "the values file");
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  // A failed open shows here because it marks in; an empty file marks only content and gives an
  // empty text.
  if (!in || in.bad())
    throw Exception("cannot read the values file " + fileName);
  return content.str();
}

// NAME=VALUE for a name as written: blanks around it go, and it must be one that a
// NAME=VALUE line can hold.
std::string ValueLine(const std::string& where, const std::string& name, const std::string& value) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty())
    throw Exception(where + ": a value without a name");
  // Only a JSON name can get here with "=", since ParseLines cuts at the first one.
  if (trimmed.find('=') != std::string::npos)
    throw Exception(where + ": the name \"" + trimmed + "\" holds \"=\"");
  return trimmed + "=" + value;
}

std::vector<std::string> ParseLines(const std::string& fileName, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // getline cuts at "\n" alone, so with CRLF line ends each value would keep a "\r".
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Trimmed for the test only, so the blanks of a value stay: " Name = Ann" gives "Name= Ann".
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#')
      continue;
    const std::string where = fileName + ":" + std::to_string(number);
    // The first "=" splits the line: "Sum=a=b" is the name "Sum" with the value "a=b".
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      throw Exception(where + ": expected NAME=VALUE, got \"" + line + "\"");
    lines.push_back(ValueLine(where, line.substr(0, equals), line.substr(equals + 1)));
  }
  return lines;
}

// Reads one JSON object of plain values; nested objects and arrays are refused at once,
// so no depth of nesting is ever built up.
class TValuesReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TValuesReader(std::string fileName) : FFileName(std::move(fileName)) {}

  // A callback returns true to go on and false to end the parse; one that returns false has set
  // FFault first.
  bool null() override { return Value(""); }
  bool boolean(bool value) override { return Value(value ? "True" : "False"); }
  bool number_integer(number_integer_t value) override { return Value(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Value(std::to_string(value)); }
  // Takes the number's own text, so 1.50 stays "1.50" and does not go through a double and back.
  bool number_float(number_float_t, const string_t& text) override { return Value(text); }
  bool string(string_t& value) override { return Value(value); }
  bool binary(binary_t&) override { return Refuse(); }
  bool start_object(std::size_t) override {
    // FStarted stays true after the outer object opens, so a second start is a nested object.
    if (FStarted)
      return Refuse();
    FStarted = true;
    return true;
  }
  bool key(string_t& name) override {
    FName = name;
    return true;
  }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return Refuse(); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // The library's message without its "[json.exception...]" tag.
    const std::string message = error.what();
    const size_t tagEnd = message.find("] ");
    FFault = tagEnd == std::string::npos ? message : message.substr(tagEnd + 2);
    return false;
  }

  const std::vector<std::string>& Lines() const { return FLines; }
  const std::string& Fault() const { return FFault; }

 private:
  bool Value(const std::string& value) {
    if (!FStarted)
      return Refuse();
    FLines.push_back(ValueLine(FFileName, FName, value));
    return true;
  }
  bool Refuse() {
    FFault = FStarted ? "the value of \"" + FName + "\" must be a string, number, boolean or null"
                      : "expected one JSON object of names and values";
    return false;
  }

  std::string FFileName;
  bool FStarted = false;
  std::string FName;
  std::vector<std::string> FLines;
  std::string FFault;
};

std::vector<std::string> ParseJson(const std::string& fileName, const std::string& text) {
  TValuesReader reader(fileName);
  // A false result drops the lines gathered before the fault.
  if (!nlohmann::json::sax_parse(text, &reader))
    throw Exception(fileName + ": " + reader.Fault());
  return reader.Lines();
}

bool IsJson(const std::string& fileName, const std::string& text) {
  if (fileName == kStandardStream) {
    const std::string trimmed = Trim(text);
    // Empty input is not JSON; it goes to ParseLines, which returns no lines.
    return !trimmed.empty() && trimmed.front() == '{';
  }
  return LowerCase(ExtractFileName(fileName)).ends_with(".json");
}

}  // namespace

std::vector<std::string> ReadValuesFile(const std::string& fileName) {
  std::string text = ReadSource(fileName);
  const std::string shownName = fileName == kStandardStream ? "standard input" : fileName;
  // Must happen before the format is chosen, as IsJson looks at the first character; in a plain
  // file the mark would become part of the first name.
  if (text.starts_with("\xEF\xBB\xBF"))  // a byte order mark some editors write
    text.erase(0, 3);
  return IsJson(fileName, text) ? ParseJson(shownName, text) : ParseLines(shownName, text);
}

}  // namespace merivo
