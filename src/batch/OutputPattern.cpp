/*
 * Cuts an output pattern into literals and field names once, so that naming a record's output is
 * only joining strings. The constructor builds FPieces, Check compares their fields with those the
 * records have, and Fill asks its callback for each field's text. PathSafe is applied to those
 * texts alone, so a separator written in the pattern still names a folder, which MakeFolderFor
 * creates.
 */
#include <merivo/batch/OutputPattern.h>

#include <filesystem>

#include <merivo/batch/Batch.h>
#include <merivo/framework/SysUtils.h>

namespace merivo::batch {

TOutputPattern::TOutputPattern(const std::string& pattern, const std::string& recordName,
                               const std::string& prefix, const std::string& postfix)
    : FText(pattern), FRecordName(recordName) {
  // The tags are searched for in upper-case copies, so the case of prefix and postfix does not
  // count. The offsets found there are used on the pattern itself.
  const std::string upper = UpperCase(pattern);
  const std::string upperPrefix = UpperCase(prefix);
  const std::string upperPostfix = UpperCase(postfix);
  std::string literal;
  size_t at = 0;
  while (at < pattern.size()) {
    const size_t start = prefix.empty() ? std::string::npos : upper.find(upperPrefix, at);
    const size_t end = start == std::string::npos || postfix.empty()
                           ? std::string::npos
                           : upper.find(upperPostfix, start + prefix.size());
    // Without a complete tag ahead the rest is literal, a prefix with no postfix after it
    // included.
    if (end == std::string::npos) {
      literal += pattern.substr(at);
      break;
    }
    literal += pattern.substr(at, start - at);
    const std::string tag = pattern.substr(start, end + postfix.size() - start);
    const std::string inner = pattern.substr(start + prefix.size(), end - start - prefix.size());
    const size_t dot = inner.find('.');
    if (dot == std::string::npos || !SameText(Trim(inner.substr(0, dot)), recordName) ||
        Trim(inner.substr(dot + 1)).empty()) {
      throw EBatchUsage("-o " + pattern + ": the tag " + tag + " is not a field of the record " +
                        recordName + " (write " + prefix + recordName + ".FIELD" + postfix + ")");
    }
    // "out/invoice-<#INV.ID>.pdf" gives {"out/invoice-", "ID"} here and {".pdf", ""} after the
    // loop.
    FPieces.push_back({literal, Trim(inner.substr(dot + 1))});
    literal.clear();
    at = end + postfix.size();
  }
  if (!literal.empty())
    FPieces.push_back({literal, ""});
}

void TOutputPattern::Check(const std::vector<std::string>& fieldNames) const {
  for (const TPiece& piece : FPieces) {
    if (piece.Field.empty())
      continue;
    bool known = false;
    for (const std::string& name : fieldNames)
      known = known || SameText(name, piece.Field);
    if (!known) {
      std::string fields;
      for (const std::string& name : fieldNames)
        fields += (fields.empty() ? "" : ", ") + name;
      throw EBatchUsage("-o " + FText + ": the record " + FRecordName + " has no field " +
                        piece.Field + " (its fields: " + fields + ")");
    }
  }
}

std::string TOutputPattern::Fill(
    const std::function<std::string(const std::string& field)>& fieldText) const {
  std::string name;
  for (const TPiece& piece : FPieces) {
    name += piece.Literal;
    if (!piece.Field.empty())
      name += PathSafe(fieldText(piece.Field));
  }
  return name;
}

std::string PathSafe(const std::string& value) {
  std::string safe = value;
  for (char& c : safe) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f)
      c = '_';
  }
  // Only the first character matters here: ".." becomes "_.", which no longer names the parent
  // folder.
  if (!safe.empty() && safe.front() == '.')
    safe.front() = '_';
  return safe;
}

void MakeFolderFor(const std::string& output) {
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  std::error_code error;
  // create_directories also returns false for a folder that exists already, so only the error code
  // tells a failure.
  if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
    throw Exception("cannot write " + output + ": cannot create the folder " + folder.string() +
                    ": " + error.message());
  }
}

}  // namespace merivo::batch
