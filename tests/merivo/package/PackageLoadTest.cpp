/*
 * Loads the two builds of a design-time package as shared libraries and checks what that
 * registers, what a created component looks like and which files are refused. A TDesignPackage
 * registers its class, palette page and bitmap while it lives, and they are expected to be gone
 * once it is destroyed. This registry belongs to the whole process, so the tests hold packages as
 * local objects and often in an inner block, with the checks for the unloaded state after it.
 * Helpers read the loader's own records to tell which library is linked to what and whose code an
 * object runs.
 */
#include <dlfcn.h>
#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <merivo/cli/Packages.h>
#include <merivo/core/Merivo.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/framework/Resources.h>

namespace merivo {
namespace {

using cli::ShowPackages;
using cli::TDesignPackage;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Name is the expected package name, the library's file name without .so and the suffix of the
// test name, so it may hold only letters, digits and underscores.
struct TPackageFile {
  std::string Name;
  std::string FileName;
};

void PrintTo(const TPackageFile& package, std::ostream* out) {
  *out << package.Name;
}

const TPackageFile packageFiles[] = {{"MerivoD4", MERIVOD4_FILE}, {"MerivoD3", MERIVOD3_FILE}};

// The DT_NEEDED entries of a loaded library.
std::vector<std::string> NeededLibraries(const std::string& fileName) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this helper
  // cannot itself load what the test is about.
  void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(handle, nullptr) << fileName << " is not loaded";
  if (!handle)
    return {};
  link_map* map = nullptr;
  dlinfo(handle, RTLD_DI_LINKMAP, &map);
  const char* strings = nullptr;
  // Two passes are needed because a DT_NEEDED entry holds only an offset into the string table,
  // and DT_STRTAB may come after it. The table's address is used as it stands, which relies on
  // glibc having relocated it in the loaded library.
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_STRTAB)
      strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
  }
  std::vector<std::string> needed;
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_NEEDED)
      needed.emplace_back(strings + entry->d_un.d_val);
  }
  // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this call the library
  // would stay loaded after its TDesignPackage is gone. The names are copies by now and do not
  // depend on the handle.
  dlclose(handle);
  return needed;
}

// The file of the library whose code an object's virtual functions are.
std::string LibraryOf(const TObject& object) {
  // The first word of an object with virtual functions is its vtable pointer under the usual Linux
  // C++ ABI, and dladdr finds the library that address lies in. If there is none, dli_fname stays
  // null and the result is empty.
  Dl_info info{};
  dladdr(*reinterpret_cast<void* const*>(&object), &info);
  return info.dli_fname ? std::filesystem::path(info.dli_fname).filename().string() : "";
}

std::vector<std::string> PageClasses(const std::string& page) {
  for (const auto& [name, classes] : PalettePages()) {
    if (name == page)
      return classes;
  }
  // A page that does not exist gives the same empty list as one without classes.
  return {};
}

std::string ExceptionMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  // A text no expected message equals, so a missing exception shows up plainly in the failed
  // comparison. Exceptions of other types are not caught and fail the test by themselves.
  return "(no exception)";
}

// A name in the temporary folder that is this process's own.
std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("merivo-" + std::to_string(getpid()) + "-" + name);
}

class PackageLoadTest : public ::testing::TestWithParam<TPackageFile> {};

TEST_P(PackageLoadTest, RegistersTMerivoOnPageMrvWithItsPaletteBitmap) {
  {
    const TDesignPackage package(GetParam().FileName);
    EXPECT_EQ(package.Name(), GetParam().Name);
    EXPECT_EQ(package.Classes(), std::vector<std::string>{"TMerivo"});
    EXPECT_EQ(PageClasses("Mrv"), std::vector<std::string>{"TMerivo"});

    // Requires is what the package declares about itself, NeededLibraries what the linker
    // recorded. Each declared library must also be linked, but the linked list may hold more, such
    // as system libraries.
    const std::vector<std::string> required = {"libMerivoBase.so", "libMerivoDB.so"};
    EXPECT_EQ(package.Requires(), required);
    const std::vector<std::string> needed = NeededLibraries(GetParam().FileName);
    for (const std::string& library : required) {
      EXPECT_THAT(needed, Contains(library));
    }
    EXPECT_THAT(needed, Not(Contains(AnyOf("MerivoD3.so", "MerivoD4.so"))))
        << "a package loads another";

    const auto bitmap = FindResource("TMERIVO");
    // An assertion, since the optional is dereferenced next.
    ASSERT_TRUE(bitmap.has_value());
    const TBitmapInfo info = ReadBitmapInfo(*bitmap);
    EXPECT_EQ(info.Width, 24);
    EXPECT_EQ(info.Height, 24);
    EXPECT_EQ(info.Colors, 16);
    EXPECT_EQ(info.BitsPerPixel, 4);
  }
  // The block has ended and the package is destroyed, so the class, the page and the bitmap must
  // all be gone again.
  EXPECT_EQ(FindClass("TMerivo"), nullptr);
  EXPECT_TRUE(PageClasses("Mrv").empty());
  EXPECT_FALSE(FindResource("TMERIVO").has_value()) << "the package was not finalised";
}

TEST_P(PackageLoadTest, ShowsThePalettePagesAndTheBitmap) {
  std::ostringstream out;
  ShowPackages({GetParam().FileName}, out);
  EXPECT_EQ(out.str(), GetParam().FileName + ": package " + GetParam().Name +
                           ", design-time only\n"
                           "  requires libMerivoBase.so, libMerivoDB.so\n"
                           "  page Mrv: TMerivo\n"
                           "  bitmap TMERIVO: 24 x 24, 16 colours\n");
  // ShowPackages has to release the packages it loads before it returns.
  EXPECT_EQ(FindClass("TMerivo"), nullptr);
}

TEST_P(PackageLoadTest, CreatesTMerivoByClassNameWithTheDefaultsOfANewComponent) {
  const TDesignPackage package(GetParam().FileName);
  // Spelled in lower case on purpose: the lookup must ignore case, while ClassName below still
  // gives the registered spelling.
  const TComponentClass* componentClass = FindClass("tmerivo");
  ASSERT_NE(componentClass, nullptr);
  // Declared after the package and therefore destroyed before it, while the library with the
  // component's code is still loaded.
  TDataModule module(nullptr);
  TComponent* component = componentClass->Create(&module);
  ASSERT_EQ(component->ClassName(), "TMerivo");
  EXPECT_EQ(component->Owner(), &module);
  EXPECT_EQ(LibraryOf(*component), GetParam().Name + ".so");

  // The cast is not checked at run time; the assertion on ClassName above is what justifies it.
  const auto& merivo = static_cast<const TMerivo&>(*component);
  EXPECT_EQ(merivo.Steps().Bits(), 127);
  EXPECT_EQ(merivo.Marks().Prefix, "<#");
  EXPECT_EQ(merivo.Marks().Postfix, ">");
  EXPECT_TRUE(merivo.TableCaptionsBold());
  EXPECT_FALSE(merivo.SavePrompt());
  EXPECT_TRUE(merivo.AutoTables());
  EXPECT_EQ(merivo.Filename(), "");
  EXPECT_EQ(merivo.CustTagValues().Count(), 0);
  EXPECT_EQ(merivo.DataSetList().Count(), 0);
  EXPECT_FALSE(merivo.OnTag());
  EXPECT_FALSE(merivo.OnNeedSQL());
  EXPECT_FALSE(merivo.WordStarted());
  EXPECT_FALSE(merivo.WordShown());
  EXPECT_EQ(merivo.TmpFileName(), "");
  EXPECT_EQ(merivo.ClipboardDelay(), 500u);
}

TEST_P(PackageLoadTest, AFormFileNamingTMerivoLoadsOnlyAfterRegistration) {
  const std::string formFile = TempPath("package-form-" + GetParam().Name + ".json").string();
  {
    // The form file is written while the class is registered. The end of the block unloads the
    // package, so the first read below meets a class name nobody has registered.
    const TDesignPackage package(GetParam().FileName);
    TDataModule module(nullptr);
    auto& merivo = static_cast<TMerivo&>(*FindClass("TMerivo")->Create(&module));
    merivo.SetName("Report");
    merivo.SetFilename("orders.docx");
    merivo.SetSavePrompt(true);
    merivo.Marks().Prefix = "[[";
    WriteComponentFile(formFile, module);
  }

  TDataModule unregistered(nullptr);
  EXPECT_THAT(ExceptionMessage([&] { ReadComponentFile(formFile, unregistered); }),
              HasSubstr("TMerivo"));
  // The failed read must not leave a half-made component behind.
  EXPECT_EQ(unregistered.ComponentCount(), 0);

  const TDesignPackage package(GetParam().FileName);
  TDataModule module(nullptr);
  ReadComponentFile(formFile, module);
  ASSERT_EQ(module.ComponentCount(), 1);
  ASSERT_EQ(module.Components(0)->ClassName(), "TMerivo");
  const auto& merivo = static_cast<const TMerivo&>(*module.Components(0));
  EXPECT_EQ(merivo.Name(), "Report");
  EXPECT_EQ(merivo.Filename(), "orders.docx");
  EXPECT_TRUE(merivo.SavePrompt());
  EXPECT_EQ(merivo.Marks().Prefix, "[[");
  // Only the prefix was changed before writing, so the postfix must still have its default.
  EXPECT_EQ(merivo.Marks().Postfix, ">");
  std::filesystem::remove(formFile);
}

INSTANTIATE_TEST_SUITE_P(Builds, PackageLoadTest, ::testing::ValuesIn(packageFiles),
                         [](const auto& info) { return info.param.Name; });

// The refused build must leave the loaded one as it was: the page still lists the class once, and
// a new component still runs the code of MerivoD4.so.
TEST(PackageRefusalTest, TheOtherBuildCannotRegisterTMerivoAgainWhileOneIsLoaded) {
  const TDesignPackage d4(MERIVOD4_FILE);
  EXPECT_EQ(ExceptionMessage([] { TDesignPackage d3(MERIVOD3_FILE); }),
            std::string(MERIVOD3_FILE) + ": class TMerivo is already registered");
  EXPECT_EQ(PageClasses("Mrv"), std::vector<std::string>{"TMerivo"});
  TDataModule module(nullptr);
  EXPECT_EQ(LibraryOf(*FindClass("TMerivo")->Create(&module)), "MerivoD4.so");
}

// Two refusals with different messages: the first library is recognised as a package but not as a
// design-time one, the second has no package information at all. Neither may leave a palette page
// behind.
TEST(PackageRefusalTest, RefusesLibrariesThatAreNotDesignTimePackages) {
  EXPECT_EQ(ExceptionMessage([] { TDesignPackage runTime(MERIVODB_FILE); }),
            std::string(MERIVODB_FILE) + " is not a design-time package");
  EXPECT_EQ(ExceptionMessage([] { TDesignPackage library(SQLITE_FILE); }),
            std::string(SQLITE_FILE) + " is not a package: it exports no package information");
  EXPECT_TRUE(PalettePages().empty());
}

TEST(PackageRefusalTest, AFileThatCannotBeLoadedIsNamedWithTheReason) {
  const std::string missing = "/nonexistent/MerivoD9.so";
  const std::string message = ExceptionMessage([&] { TDesignPackage package(missing); });
  EXPECT_THAT(message, StartsWith("Cannot load package " + missing + ": "));
  EXPECT_THAT(message, HasSubstr("No such file or directory"));

  std::ostringstream out;
  // The first package is shown before the second one fails, and its output must survive the
  // exception.
  EXPECT_THAT(ExceptionMessage([&] {
                ShowPackages({MERIVOD4_FILE, missing}, out);
              }),
              StartsWith("Cannot load package " + missing));
  EXPECT_THAT(out.str(), StartsWith(std::string(MERIVOD4_FILE) + ": package MerivoD4"));
}

// dlopen looks for a name without a slash in the library search path and not in the current
// folder, so the package class has to turn a bare name into a path first.
TEST(PackageRefusalTest, ABareFileNameIsAFileInTheCurrentFolder) {
  const auto folder = TempPath("package-bare-name");
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(MERIVOD4_FILE, folder / "CopyOfMerivoD4.so",
                             std::filesystem::copy_options::overwrite_existing);
  const auto previous = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is set back before the temporary folder
  // is removed.
  std::filesystem::current_path(folder);
  {
    const TDesignPackage package("CopyOfMerivoD4.so");
    EXPECT_EQ(package.Classes(), std::vector<std::string>{"TMerivo"});
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace merivo
