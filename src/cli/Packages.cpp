/*
 * Loads design-time packages and reports what each registers. RunPackages catches the errors of
 * ShowPackages, which holds one TDesignPackage at a time: its constructor opens the library,
 * checks the exported information and runs Register, and its destructor takes the classes off
 * again and closes the library. The palette and the class registry are shared by the whole
 * process, so each step that changes them has to leave the earlier classes in place, on failure
 * too.
 */
#include <merivo/cli/Packages.h>

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include <merivo/framework/FormFiles.h>
#include <merivo/framework/Resources.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/package/PackageInfo.h>

namespace merivo::cli {

namespace {

// A class on the palette with its page.
struct TPaletteClass {
  std::string Page;
  TComponentClass Class;
};

// The classes are copied, so the list can still restore them after UnregisterClass has removed the
// originals. Names on the palette for which FindClass has no class are skipped.
std::vector<TPaletteClass> PaletteClasses() {
  std::vector<TPaletteClass> classes;
  for (const auto& [page, names] : PalettePages()) {
    for (const std::string& name : names) {
      if (const TComponentClass* componentClass = FindClass(name)) {
        classes.push_back({page, *componentClass});
      }
    }
  }
  return classes;
}

void Unregister(const std::vector<TPaletteClass>& classes) {
  for (const TPaletteClass& c : classes) {
    UnregisterClass(c.Class.Name);
  }
}

void Reregister(const std::vector<TPaletteClass>& classes) {
  for (const TPaletteClass& c : classes) {
    RegisterComponents(c.Page, {c.Class});
  }
}

// Calls a package's Register with the palette emptied for the time, so that what is
// on it afterwards is exactly what the package registered; then puts the earlier
// classes back, and the package's after them. A class registered again would replace
// the earlier one and vanish with the package that replaced it, so that is refused.
std::vector<TPaletteClass> RegisterPackage(const std::string& fileName,
                                           TPackageRegisterProc registerProc) {
  // Has to be taken before Unregister, as it is the only record of the earlier classes and their
  // pages.
  const std::vector<TPaletteClass> before = PaletteClasses();
  Unregister(before);
  std::vector<TPaletteClass> registered;
  try {
    registerProc();
    registered = PaletteClasses();
  } catch (const std::exception& e) {
    // Register may have added some classes before it threw; they go first, so that only the
    // earlier ones remain.
    Unregister(PaletteClasses());
    Reregister(before);
    throw Exception(fileName + ": Register failed: " + e.what());
  }
  // The package's classes come off before the earlier ones return, so the check below finds a name
  // only if it was there before. When it throws, the palette already holds the earlier classes
  // alone.
  Unregister(registered);
  Reregister(before);
  for (const TPaletteClass& c : registered) {
    if (FindClass(c.Class.Name)) {
      throw Exception(fileName + ": class " + c.Class.Name + " is already registered");
    }
  }
  Reregister(registered);
  return registered;
}

// dlopen searches the library path for a bare name; a package is a file.
std::string LibraryPath(const std::string& fileName) {
  // "tools.so" becomes "./tools.so"; a name with a slash anywhere is passed on unchanged.
  return fileName.find('/') == std::string::npos ? "./" + fileName : fileName;
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : ", ") + item;
  }
  return text;
}

// Gives a text in every case it handles, so one missing or unreadable bitmap does not end the
// listing. A 24 x 24 bitmap with 16 colours gives "24 x 24, 16 colours"; with Colors at 0 the bits
// per pixel are shown instead.
std::string BitmapText(const std::string& resourceName) {
  const auto bytes = FindResource(resourceName);
  if (!bytes) {
    return "not found";
  }
  try {
    const TBitmapInfo info = ReadBitmapInfo(*bytes);
    std::string text = std::to_string(info.Width) + " x " + std::to_string(info.Height) + ", ";
    if (info.Colors > 0) {
      return text + std::to_string(info.Colors) + " colours";
    }
    return text + std::to_string(info.BitsPerPixel) + " bits per pixel";
  } catch (const Exception& e) {
    return e.Message();
  }
}

}  // namespace

TDesignPackage::TDesignPackage(const std::string& fileName) : FFileName(fileName) {
  // Clears an error left by an earlier call, so that the message below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here rather than in the middle of Register;
  // RTLD_LOCAL keeps the package's symbols from serving libraries loaded later.
  FHandle = dlopen(LibraryPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    throw Exception("Cannot load package " + fileName + ": " + dlerror());
  }
  try {
    const auto* info = static_cast<const TPackageInfo*>(dlsym(FHandle, PackageInfoSymbol));
    if (!info) {
      throw Exception(fileName + " is not a package: it exports no package information");
    }
    if (!info->DesignTimeOnly) {
      throw Exception(fileName + " is not a design-time package");
    }
    const auto registerProc =
        reinterpret_cast<TPackageRegisterProc>(dlsym(FHandle, PackageRegisterSymbol));
    if (!registerProc) {
      throw Exception(fileName + " is a design-time package without a Register entry point");
    }
    FName = info->Name ? info->Name : "";
    // The list ends with a null pointer and may itself be null. The strings are copied, as they
    // lie in the library's memory.
    for (const char* const* required = info->Requires; required && *required; ++required) {
      FRequires.emplace_back(*required);
    }
    for (const TPaletteClass& c : RegisterPackage(fileName, registerProc)) {
      FClasses.push_back(c.Class.Name);
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the library is closed
    // here.
    Unload();
    throw;
  }
}

TDesignPackage::~TDesignPackage() {
  Unload();
}

void TDesignPackage::Unload() {
  // The classes go before dlclose, because what they refer to in the library is gone once it is
  // unmapped.
  for (const std::string& name : FClasses) {
    UnregisterClass(name);
  }
  FClasses.clear();
  dlclose(FHandle);
  FHandle = nullptr;
}

void ShowPackages(const std::vector<std::string>& fileNames, std::ostream& out) {
  for (const std::string& fileName : fileNames) {
    // Lives for one turn of the loop: its classes and resources must be there while they are
    // listed, and are gone before the next package loads.
    const TDesignPackage package(fileName);
    out << fileName << ": package " << package.Name() << ", design-time only\n";
    if (!package.Requires().empty()) {
      out << "  requires " << Join(package.Requires()) << "\n";
    }
    for (const auto& [page, classes] : PalettePages()) {
      out << "  page " << page << ": " << Join(classes) << "\n";
    }
    for (const std::string& name : package.Classes()) {
      // Bitmaps are looked up by class name in capitals: TGauge under TGAUGE.
      const std::string resourceName = UpperCase(name);
      out << "  bitmap " << resourceName << ": " << BitmapText(resourceName) << "\n";
    }
  }
}

int RunPackages(const std::vector<std::string>& fileNames) {
  try {
    ShowPackages(fileNames, std::cout);
    return 0;
  } catch (const std::exception& e) {
    // Brings out the lines of the packages already shown before the message on standard error.
    std::cout.flush();
    std::fprintf(stderr, "merivo: %s\n", e.what());
    return 1;
  }
}

}  // namespace merivo::cli
