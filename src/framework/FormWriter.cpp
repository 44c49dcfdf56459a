#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include <merivo/framework/FormEntries.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/framework/SignalCleanup.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

namespace {

using json = nlohmann::ordered_json;
using namespace formfile;

class TFormWriter {
 public:
  TFormWriter(const std::string& fileName, TComponent& root) : FFileName(fileName), FRoot(root) {}

  // Keys appear in the order they are assigned here, because ordered_json keeps insertion order.
  // FEntry is updated before each call to Properties, since an error found inside names the entry
  // from it.
  json Write() {
    json form = json::object();
    form[kClass] = FRoot.ClassName();
    form[kName] = FRoot.Name();
    FEntry = RootEntry(FRoot.Name());
    form[kProperties] = Properties(FRoot, "");
    json components = json::array();
    for (int i = 0; i < FRoot.ComponentCount(); ++i) {
      TComponent& component = *FRoot.Components(i);
      FEntry = ComponentEntry(static_cast<size_t>(i), component.Name());
      json entry = json::object();
      entry[kClass] = component.ClassName();
      entry[kName] = component.Name();
      entry[kProperties] = Properties(component, "");
      components.push_back(std::move(entry));
    }
    form[kComponents] = std::move(components);
    return form;
  }

 private:
  json Properties(TPersistent& object, const std::string& path) {
    json props = json::object();
    const TPropertyList list = GetPropList(object);
    for (const TPropInfo& info : list.Items()) {
      // The caller supplies the separator in path: "" for a component, "Columns[2]." for a
      // collection item, so that "Width" becomes "Columns[2].Width".
      props[info.Name] = Value(info, path + info.Name);
    }
    return props;
  }

  json Value(const TPropInfo& info, const std::string& path) {
    switch (info.Kind) {
      case TPropKind::String:
        return info.GetString();
      case TPropKind::Boolean:
        return info.GetBool();
      case TPropKind::Integer:
        return info.GetInt();
      case TPropKind::Set: {
        json elements = json::array();
        const uint64_t bits = info.GetSet();
        // Bit i stands for SetElements[i]: a value of 5 writes the first and third names. The
        // limit of 64 keeps the shift within the width of the mask.
        for (size_t i = 0; i < info.SetElements.size() && i < 64; ++i) {
          if (bits & (uint64_t{1} << i))
            elements.push_back(info.SetElements[i]);
        }
        return elements;
      }
      case TPropKind::Object:
        return Object(info.GetObject(), path);
      case TPropKind::Component: {
        const TComponent* component = info.GetComponent();
        if (!component)
          return nullptr;
        // The file stores references by name, so the target must be the form itself or owned
        // directly by it, and must have a name.
        const bool inForm = component == &FRoot || component->Owner() == &FRoot;
        if (!inForm || component->Name().empty()) {
          // A reference that reading could not resolve is refused here already.
          throw Exception(FFileName + ": " + FEntry + ": property \"" + path + "\" refers to " +
                          (component->Name().empty() ? "an unnamed component" : component->Name()) +
                          ", which is not a named part of the form");
        }
        return component->Name();
      }
      case TPropKind::Event: {
        const std::string handler = info.GetHandlerName();
        if (handler.empty())
          return nullptr;
        return handler;
      }
    }
    return nullptr;
  }

  // Mirrors the reader's choice by dynamic type: lines become an array of strings, collection
  // items an array of property objects, and other objects a nested property object.
  json Object(TPersistent* object, const std::string& path) {
    if (!object)
      return nullptr;
    if (const auto* strings = dynamic_cast<const TStrings*>(object)) {
      json lines = json::array();
      for (int i = 0; i < strings->Count(); ++i)
        lines.push_back(strings->Get(i));
      return lines;
    }
    if (const auto* collection = dynamic_cast<const TCollection*>(object)) {
      json items = json::array();
      for (int i = 0; i < collection->Count(); ++i) {
        items.push_back(Properties(*collection->Items(i), path + "[" + std::to_string(i) + "]."));
      }
      return items;
    }
    return Properties(*object, path + ".");
  }

  const std::string& FFileName;
  TComponent& FRoot;
  std::string FEntry;
};

// The mode a newly created file gets, or that of the file being replaced.
mode_t TargetMode(const std::string& fileName) {
  struct stat info {};
  // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
  // and sticky bits.
  if (::stat(fileName.c_str(), &info) == 0)
    return info.st_mode & 07777;
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives a new
  // file mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes text into a new file next to fileName and renames it over fileName, so that
// the old file stays as it was unless the new one is complete.
void WriteAtomically(const std::string& fileName, const std::string& text) {
  // The temporary file shares the target's directory because rename cannot cross file systems.
  // mkstemp replaces the six X characters in place.
  std::string temp = fileName + ".XXXXXX";
  const auto fail = [&](int error) {
    throw Exception(fileName + ": the form file cannot be written (" + std::strerror(error) + ")");
  };
  int fd = -1;
  {
    const TSignalHold hold;
    fd = ::mkstemp(temp.data());
    if (fd < 0)
      fail(errno);
    // This has to follow mkstemp, as temp holds the real name only from then on.
    RemoveOnSignal(temp);
  }
  size_t written = 0;
  int error = 0;
  while (written < text.size() && error == 0) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // An interrupted write is tried again from the same position, and a partial one continues
    // after the bytes already taken.
    if (n < 0 && errno != EINTR)
      error = errno;
    if (n > 0)
      written += static_cast<size_t>(n);
  }
  // mkstemp creates the file for its owner alone, so the mode is set explicitly. TargetMode must
  // run before the rename, while the old file can still be examined.
  if (error == 0 && ::fchmod(fd, TargetMode(fileName)) != 0)
    error = errno;
  // Flushed before the rename, so that the target name does not come to stand for data that has
  // not reached the disk.
  if (error == 0 && ::fsync(fd) != 0)
    error = errno;
  // The descriptor is closed on failure too, but an earlier error is the one reported.
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error == 0 && ::rename(temp.c_str(), fileName.c_str()) != 0)
    error = errno;
  if (error != 0)
    ::unlink(temp.c_str());
  // By now the temporary name has been renamed or unlinked. The call stands before fail, which
  // throws and would skip it.
  KeepOnSignal(temp);
  if (error != 0)
    fail(error);
}

}  // namespace

void WriteComponentFile(const std::string& fileName, TComponent& root) {
  const json form = TFormWriter(fileName, root).Write();
  std::string text;
  try {
    text = form.dump(2) + "\n";
  } catch (const json::exception& e) {
    // Text that is not valid UTF-8 cannot go into JSON unchanged.
    throw Exception(fileName + ": the form cannot be written as JSON (" + e.what() + ")");
  }
  WriteAtomically(fileName, text);
}

}  // namespace merivo
