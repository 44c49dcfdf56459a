// Opening, copying into a new document and saving a template whose body is one table of
// 100,000 rows and 5 columns; opening it alone, and a one-page template; beside it, zip -6
// compressing the same files.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/DefaultPackage.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/Office.h>
#include <merivo/wordproc/docx/Process.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kColumns = 5;

// A cell as LibreOffice writes one: width, borders, a styled paragraph with one run.
std::string Cell(int row, int column) {
  return "<w:tc><w:tcPr><w:tcW w:w=\"1927\" w:type=\"dxa\"/><w:tcBorders>"
         "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
         "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/></w:tcBorders>"
         "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableContents\"/><w:rPr/></w:pPr><w:r><w:rPr/>"
         "<w:t>Item " +
         std::to_string(row * 7919 % 100003) + " / " + std::to_string(column) +
         "</w:t></w:r></w:p></w:tc>";
}

// The template, written once into a folder of its own.
class TTemplate {
 public:
  TTemplate() {
    std::vector<TZipEntry> entries = DefaultPackage().Entries();
    for (TZipEntry& entry : entries) {
      if (entry.Name == kMainPart) {
        entry.Data = MainPart();
      }
    }
    std::vector<const TZipEntry*> pointers;
    for (const TZipEntry& entry : entries) {
      pointers.push_back(&entry);
      fs::path file = fs::path(FFolder.Path()) / "parts" / entry.Name;
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << entry.Data;
    }
    WriteFileAtomically(Path(), WriteZip(pointers, Path()));
  }
  std::string Path() const { return FFolder.Path() + "/table.docx"; }
  std::string PartsFolder() const { return FFolder.Path() + "/parts"; }
  std::string Output() const { return FFolder.Path() + "/out.docx"; }

 private:
  static std::string MainPart() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:tbl><w:tblPr><w:tblW w:w=\"9638\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>";
    for (int c = 0; c < kColumns; ++c) {
      xml += "<w:gridCol w:w=\"1927\"/>";
    }
    xml += "</w:tblGrid>";
    for (int r = 0; r < kRows; ++r) {
      xml += "<w:tr><w:trPr/>";
      for (int c = 0; c < kColumns; ++c) {
        xml += Cell(r, c);
      }
      xml += "</w:tr>";
    }
    return xml + "</w:tbl><w:p/><w:sectPr/></w:body></w:document>";
  }

  TTempFolder FFolder;
};

const TTemplate& Template() {
  static TTemplate instance;
  return instance;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The peak resident memory since the last reset, in MiB (Linux keeps it as VmHWM).
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0;
}

// Freed memory goes back to the system first, so that the peak is what the phase holds.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Opening the template alone, as a report run opens it: the time, the peak resident memory
// of the process while it opens and that peak against the size of the main part. It runs
// first, before earlier documents leave memory for their nodes to reuse.
void Open(benchmark::State& state) {
  const TTemplate& file = Template();
  double peak = 0;
  for (auto _ : state) {
    OleVariant word(CreateWordApplication(std::make_shared<TDocxFiles>()));
    ResetPeak();
    word.Get("Documents").Call("Open", {OleVariant::ByRef(file.Path()), false, true, false});
    peak = std::max(peak, PeakMiB());
    state.PauseTiming();
    word.Call("Quit", {0, 0, 0});
    state.ResumeTiming();
  }
  const double main =
      static_cast<double>(fs::file_size(file.PartsFolder() + "/" + kMainPart)) / (1 << 20);
  state.counters["peak_MiB"] = peak;
  state.counters["main_part_MiB"] = main;
  state.counters["peak_per_main_part"] = peak / main;
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(5);

// Through Word.Application as a report run calls it: open the template, copy its whole
// story into a new document, close it, save the new document.
void OpenCopySave(benchmark::State& state) {
  const TTemplate& file = Template();
  double open = 0, copy = 0, save = 0;
  double openPeak = 0, copyPeak = 0, savePeak = 0;
  for (auto _ : state) {
    OleVariant word(CreateWordApplication(std::make_shared<TDocxFiles>()));
    ResetPeak();
    auto start = std::chrono::steady_clock::now();
    OleVariant source =
        word.Get("Documents").Call("Open", {OleVariant::ByRef(file.Path()), false, true, false});
    open += Seconds(start);
    openPeak = std::max(openPeak, PeakMiB());
    ResetPeak();
    start = std::chrono::steady_clock::now();
    word.Get("Selection").Call("WholeStory");
    word.Get("Selection").Call("Copy");
    source.Call("Close");
    OleVariant target = word.Get("Documents").Call("Add");
    word.Get("Selection").Call("Paste");
    copy += Seconds(start);
    copyPeak = std::max(copyPeak, PeakMiB());
    ResetPeak();
    start = std::chrono::steady_clock::now();
    target.Call("SaveAs", {OleVariant::ByRef(file.Output()), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
    save += Seconds(start);
    savePeak = std::max(savePeak, PeakMiB());
    word.Call("Quit", {0, 0, 0});
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_s"] = open / n;
  state.counters["copy_s"] = copy / n;
  state.counters["save_s"] = save / n;
  state.counters["open_peak_MiB"] = openPeak;
  state.counters["copy_peak_MiB"] = copyPeak;
  state.counters["save_peak_MiB"] = savePeak;
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(file.Path())) / (1 << 20);
}
BENCHMARK(OpenCopySave)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening a template whose paragraphs each declare a namespace of their own, at two sizes
// four times apart: the declarations gathered for the root element cost time in
// proportion to their number, so the larger takes about four times as long.
void OpenManyNamespaces(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  std::string body;
  for (int i = 0; i < paragraphs; ++i) {
    const std::string prefix = "n" + std::to_string(i);
    body += "<w:p xmlns:" + prefix + "=\"urn:example:" + prefix + "\" " + prefix +
            ":a=\"1\"><w:r><w:t>" + prefix + "</w:t></w:r></w:p>";
  }
  std::vector<TZipEntry> entries = DefaultPackage().Entries();
  for (TZipEntry& entry : entries) {
    if (entry.Name == kMainPart) {
      entry.Data =
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
          body + "<w:sectPr/></w:body></w:document>";
    }
  }
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& entry : entries) {
    pointers.push_back(&entry);
  }
  const std::string docx = WriteZip(pointers, "namespaces.docx");
  for (auto _ : state) {
    TDocument document;
    ReadDocx(docx, "namespaces.docx", document);
    benchmark::DoNotOptimize(document.Main().Length());
  }
  state.SetItemsProcessed(state.iterations() * paragraphs);
}
BENCHMARK(OpenManyNamespaces)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Opening a one-page template, the example invoice.
void OpenInvoice(benchmark::State& state) {
  const std::string path = std::string(MERIVO_SOURCE_DIR) + "/examples/invoice/invoice.docx";
  OleVariant word(CreateWordApplication(std::make_shared<TDocxFiles>()));
  for (auto _ : state) {
    OleVariant document =
        word.Get("Documents").Call("Open", {OleVariant::ByRef(path), false, true, false});
    document.Call("Close", {0});
  }
  word.Call("Quit", {0, 0, 0});
}
BENCHMARK(OpenInvoice)->Unit(benchmark::kMicrosecond);

// zip -6 compressing the parts of the template, for comparison with the save.
void ZipSameFiles(benchmark::State& state) {
  const TTemplate& file = Template();
  const std::string target = file.PartsFolder() + "/../zip6.zip";
  for (auto _ : state) {
    fs::remove(target);
    TProcessResult result;
    const std::string command =
        "cd '" + file.PartsFolder() + "' && zip -6 -q -r '" + target + "' .";
    if (!RunProcess({"/bin/sh", "-c", command}, result) || result.ExitCode != 0) {
      state.SkipWithError("zip failed");
      break;
    }
  }
}
BENCHMARK(ZipSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace merivo::wordproc

BENCHMARK_MAIN();
