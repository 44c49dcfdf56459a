// Feeds arbitrary bytes to the JSON data reader: every input must either be refused with
// Exception or be read into datasets whose every record and field can be read, and whose
// SQL tables hold as many rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <merivo/datasets/JsonDataSet.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/FormFiles.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<const merivo::TJsonData> json;
  try {
    json = merivo::TJsonData::Read(std::string_view(reinterpret_cast<const char*>(data), size),
                                   "fuzz");
  } catch (const merivo::Exception&) {
    return 0;
  }
  merivo::TDataModule form(nullptr);
  merivo::TJsonDataSets dataSets(json, &form);
  for (merivo::TJsonDataSet* dataSet : dataSets.Items()) {
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
      for (int f = 0; f < dataSet->FieldCount(); ++f)
        (void)dataSet->Fields(f)->AsString();
    }
  }
  auto* tables = new merivo::TSQLiteConnection(&form);
  tables->SetImage(json->Tables());
  tables->SetReadOnly(true);
  for (const merivo::TJsonNode& node : json->Nodes()) {
    if (!node.IsTable())
      continue;
    merivo::TCustomQuery* query = tables->NewQuery(&form);
    std::string name = "\"";
    for (const char c : node.Name())
      name += c == '"' ? std::string("\"\"") : std::string(1, c);
    query->SQL().SetText("SELECT count(*) FROM " + name + "\"");
    query->Open();
    if (query->Fields(0)->AsInteger() != static_cast<int64_t>(node.RecordCount()))
      __builtin_trap();  // a table lost rows
  }
  return 0;
}
