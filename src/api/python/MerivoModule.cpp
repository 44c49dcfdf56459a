// The Python module merivo: merivo.render() makes a report through merivo::Report, with
// the interpreter's lock released while it runs, so that threads render in parallel.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <merivo/merivo.h>

namespace py = pybind11;

namespace {

// A value of Python as the command line gives it: a string as it is, a bool as "true"
// or "false" (what flags take), anything else as str() makes it.
std::string ValueText(const py::handle& value) {
  if (py::isinstance<py::str>(value))
    return value.cast<std::string>();
  if (py::isinstance<py::bool_>(value))
    return value.cast<bool>() ? "true" : "false";
  return py::str(value).cast<std::string>();
}

// A path given as str or as a path object (pathlib.Path).
std::string PathText(const py::object& path) {
  return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

// A mapping's items as texts, in their order; TypeError naming the argument otherwise.
std::vector<std::pair<std::string, py::handle>> Items(const py::object& mapping,
                                                      const char* argument) {
  std::vector<std::pair<std::string, py::handle>> items;
  if (mapping.is_none())
    return items;
  if (!py::isinstance<py::dict>(mapping))
    throw py::type_error(std::string(argument) + " must be a dict");
  for (const auto& [key, value] : mapping.cast<py::dict>()) {
    if (!py::isinstance<py::str>(key))
      throw py::type_error(std::string(argument) + ": the names must be str");
    items.emplace_back(key.cast<std::string>(), value);
  }
  return items;
}

merivo::Result Render(const py::object& templateFile, const py::object& outputFile,
                      const py::object& values, const py::object& data, const py::object& db,
                      const py::object& datasets, const py::object& options) {
  merivo::Report report(PathText(templateFile));
  for (const auto& [name, value] : Items(values, "values"))
    report.Set(name, value.is_none() ? "" : ValueText(value));
  // JSON data as its text, or as Python's objects that json.dumps writes.
  if (py::isinstance<py::str>(data))
    report.Data(data.cast<std::string>());
  else if (!data.is_none())
    report.Data(py::module_::import("json").attr("dumps")(data).cast<std::string>());
  if (!db.is_none())
    report.Database(PathText(db));
  for (const auto& [name, sql] : Items(datasets, "datasets"))
    report.Dataset(name, sql.cast<std::string>());
  for (const auto& [name, value] : Items(options, "options")) {
    // A list gives a repeatable option once for each of its values.
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
      for (const py::handle& each : value)
        report.Option(name, ValueText(each));
    } else {
      report.Option(name, ValueText(value));
    }
  }
  const std::string output = PathText(outputFile);
  const py::gil_scoped_release unlocked;
  return report.Save(output);
}

}  // namespace

PYBIND11_MODULE(merivo, module) {
  module.doc() = "Fills Word templates with data: merivo.render() makes a report.";
  py::register_exception<merivo::Error>(module, "Error");

  py::class_<merivo::Result>(module, "Result",
                             "What a saved report left behind: the tags no step filled, as "
                             "written in the template, and the problems the run met.")
      .def_readonly("unfilled", &merivo::Result::Unfilled)
      .def_readonly("problems", &merivo::Result::Problems)
      .def("__repr__", [](const merivo::Result& result) {
        return "Result(unfilled=" + py::repr(py::cast(result.Unfilled)).cast<std::string>() +
               ", problems=" + py::repr(py::cast(result.Problems)).cast<std::string>() + ")";
      });

  module.def("render", &Render, py::arg("template"), py::arg("output"), py::kw_only(),
             py::arg("values") = py::none(), py::arg("data") = py::none(),
             py::arg("db") = py::none(), py::arg("datasets") = py::none(),
             py::arg("options") = py::none(),
             R"(Makes the report of template and saves it as output (.docx, .doc, or .pdf and
.odt through LibreOffice, by the extension), as `merivo render` does.

values:   custom values, {name: value}
data:     JSON data, as --data reads it: a dict (or its JSON text) whose plain members
          are values and whose lists and dicts are datasets
db:       a SQLite file or a PostgreSQL connection string, opened read-only
datasets: the rows of queries on db by name, {name: sql}
options:  render options of the command by their long names, {"locale": "de-DE"};
          a flag takes True or False, a repeatable option a list

Returns a Result; raises merivo.Error with the command's message when the report
cannot be made or saved.)");
}
