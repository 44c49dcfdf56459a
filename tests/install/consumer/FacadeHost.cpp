// A host of the facade alone: fills TEMPLATE with a custom value, JSON data and a
// dataset of DATABASE into OUTPUT, prints the tags left unfilled, then the error of a
// template that is missing.
//   facade_host DATABASE TEMPLATE OUTPUT
#include <merivo/merivo.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4)
    return 2;
  try {
    merivo::Report report(argv[2]);
    report.Set("Name", "Ann");
    report.Data(R"({"Greeting": "Dear", "Name": "Bo"})");
    report.Database(argv[1]);
    report.Dataset("C", "SELECT name FROM customers WHERE id = 1");
    for (const std::string& tag : report.Save(argv[3]).Unfilled)
      std::printf("unfilled %s\n", tag.c_str());
    merivo::Report missing(std::string(argv[2]) + ".missing");
  } catch (const merivo::Error& e) {
    std::printf("error %s\n", e.what());
  }
  return 0;
}
