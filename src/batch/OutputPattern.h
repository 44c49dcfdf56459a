#pragma once

#include <functional>
#include <string>
#include <vector>

namespace merivo::batch {

// The output name of each record: a pattern with tags Prefix + NAME + "." + FIELD +
// Postfix ("out/invoice-<#INV.ID>.pdf") filled from the record bound as NAME.
class TOutputPattern {
 public:
  // EBatchUsage when a tag of the pattern names anything but a field of the record.
  TOutputPattern(const std::string& pattern, const std::string& recordName,
                 const std::string& prefix, const std::string& postfix);

  const std::string& Text() const { return FText; }
  // EBatchUsage when the pattern names a field that is none of these (case ignored).
  void Check(const std::vector<std::string>& fieldNames) const;
  // The name for a record; fieldText gives the text of a field by name. Each value is
  // made path-safe, so every output stays in the folders the pattern itself names.
  std::string Fill(const std::function<std::string(const std::string& field)>& fieldText) const;

 private:
  struct TPiece {
    std::string Literal;
    std::string Field;  // empty: the piece is only the literal
  };
  std::string FText;
  std::string FRecordName;
  std::vector<TPiece> FPieces;
};

// A value as a part of a file name: "/", "\", NUL, control characters and a leading "."
// become "_".
std::string PathSafe(const std::string& value);

// Creates the folders of an output's name that do not exist yet; Exception naming the
// output when one cannot be made.
void MakeFolderFor(const std::string& output);

}  // namespace merivo::batch
