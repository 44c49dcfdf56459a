/*
 * Puts images and QR codes into a Word report, both where a tag stands in the text and where the
 * description or title of a picture reads as a tag. NoteImages has to run first: it records in
 * FPictureTagsInText and FImagePlaceholders what the report holds, and ParseImages works from
 * these two. ParseImages takes a resolver for names with a common beginning, and LoadPicture turns
 * a resolved value into image bytes. ReportUnfilledPlaceholders belongs at the end, as it names
 * what is still in FImagePlaceholders.
 */
#include <algorithm>

#include <merivo/core/Merivo.h>
#include <merivo/data/PicturePlaceholders.h>
#include <merivo/framework/QrCode.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

namespace {

// Has to equal its entry in kPictureKeywords, colon included, as LoadPicture compares the whole
// keyword.
const char* const kQrKeyword = "qr:";
// A QR code in the text is 2.5 cm wide.
constexpr double kQrCodeWidthPoints = 2.5 / 2.54 * 72;

}  // namespace

// Inside a scope visit runs once, on the selected scope; otherwise it runs for each story of the
// walk. It gets no argument, so it has to work from the selection and FStory.
void TMerivo::WalkEveryStory(const std::function<void()>& visit) {
  if (FScope) {
    FScope->Select();
    visit();
    return;
  }
  const TReportStory* before = FStory;
  try {
    merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory& story) {
      FStory = &story;
      visit();
      FStory = before;
      return true;
    });
  } catch (...) {
    // An exception skips the reset in the callback, and FStory would go on pointing at a story of
    // a walk that has ended.
    FStory = before;
    throw;
  }
}

void TMerivo::NoteImages() {
  FImagePlaceholders.clear();
  FPictureTagsInText.clear();
  // Without a postfix no tag has an end. Both sets stay empty, and ParseImages then has nothing to
  // do.
  if (FMarks->Postfix.empty())
    return;
  for (const char* keyword : kPictureKeywords) {
    if (ScanFor(FMarks->Prefix + keyword, TStoryScope::All))
      FPictureTagsInText.insert(keyword);
  }
  WalkEveryStory([&] {
    for (const OleVariant& picture : StoryPictures(FWordApp)) {
      for (const char* text : kPlaceholderTexts) {
        // The name is kept in upper case, so that "Logo" and "LOGO" are the same placeholder in
        // later look-ups.
        if (const auto placeholder = PlaceholderName(picture.Get(text).AsString(), *FMarks))
          FImagePlaceholders.insert({placeholder->Keyword, UpperCase(placeholder->Name)});
      }
    }
  });
}

void TMerivo::ReportUnfilledPlaceholders() {
  if (FImagePlaceholders.empty())
    return;
  WalkEveryStory([&] {
    for (const OleVariant& picture : StoryPictures(FWordApp)) {
      for (const char* text : kPlaceholderTexts) {
        const std::string written = picture.Get(text).AsString();
        const std::optional<TPlaceholder> placeholder = PlaceholderName(written, *FMarks);
        if (placeholder &&
            FImagePlaceholders.count({placeholder->Keyword, UpperCase(placeholder->Name)}) != 0) {
          ReportProblem(kPlaceholderUnfilled, written);
          // One report is enough for a picture whose description and title both name a
          // placeholder.
          break;
        }
      }
    }
  });
}

std::optional<TPictureImage> TMerivo::LoadImage(const std::string& tag, const TImageValue& value) {
  // A blob's text is the image itself and must keep its blanks; any other text is a file path,
  // trimmed.
  const std::string path = value.Blob ? std::string() : Trim(value.Text);
  if (value.Blob ? value.Text.empty() : path.empty()) {
    ReportProblem("image " + value.Source + " is empty", tag);
    return std::nullopt;
  }
  try {
    if (value.Blob)
      return TPictureImage::OfBytes(value.Text, value.Source);
    // The folders are handed over in this order: the current one, that of FFilename, then those of
    // FImageDirs.
    std::vector<std::string> folders{GetCurrentDir(), ExtractFilePath(ExpandFileName(FFilename))};
    for (int i = 0; i < FImageDirs->Count(); ++i)
      folders.push_back(FImageDirs->Get(i));
    std::optional<TPictureImage> image = TImageFolders(folders).Read(path, FImageFilesRead);
    if (!image) {
      ReportProblem(
          "image file " + path + " (" + value.Source + ") does not exist in the allowed folders",
          tag);
    }
    return image;
  } catch (const Exception& e) {
    // The failure becomes a reported problem and an empty result, so the caller leaves the tag and
    // the report goes on.
    ReportProblem(std::string("image ") + e.what(), tag);
    return std::nullopt;
  }
}

std::optional<TPictureImage> TMerivo::LoadQrCode(const std::string& tag, const TImageValue& value) {
  if (value.Text.empty()) {
    ReportProblem("QR code " + value.Source + " is empty", tag);
    return std::nullopt;
  }
  const std::optional<std::string> png = QrCodePng(value.Text, kQrCodeWidthPoints);
  if (!png) {
    ReportProblem("QR code " + value.Source + " is too long for a QR code", tag);
    return std::nullopt;
  }
  return TPictureImage::OfBytes(*png, "the QR code of " + value.Source);
}

std::optional<TPictureImage> TMerivo::LoadPicture(const std::string& keyword,
                                                  const std::string& tag,
                                                  const TImageValue& value) {
  return keyword == kQrKeyword ? LoadQrCode(tag, value) : LoadImage(tag, value);
}

void TMerivo::ParseImageTags(const TReportStory& story, const std::string& keyword,
                             const std::string& names, const TImageResolver& resolve) {
  // The names part is searched for along with the keyword, so it is missing from inner and is put
  // back. With names "DB.", the tag <#image:DB.LOGO> gives inner "LOGO" and name "DB.LOGO".
  ForEachTagIn(story, FMarks->Prefix + keyword + names, [&](const std::string& inner) {
    const std::string name = names + inner;
    const std::optional<TImageValue> value = resolve(name);
    if (!value)
      return false;
    return PutPicture(keyword, FMarks->Prefix + keyword + name + FMarks->Postfix, *value);
  });
}

bool TMerivo::PutPicture(const std::string& keyword, const std::string& tag,
                         const TImageValue& value) {
  // Loading comes before the document is touched: on failure the tag, which ForEachTagIn has
  // selected, stays as written.
  const std::optional<TPictureImage> image = LoadPicture(keyword, tag, value);
  if (!image)
    return false;
  FWordApp.Get("Selection").Get("InlineShapes").Call("AddPictureBytes", {image->Bytes});
  return true;
}

void TMerivo::ParseImagePlaceholders(const TPlaceholderResolver& resolve) {
  for (const OleVariant& picture : StoryPictures(FWordApp)) {
    std::optional<TImageValue> value;
    std::optional<TPlaceholder> placeholder;
    std::string tag;
    for (const char* text : kPlaceholderTexts) {
      const std::string written = picture.Get(text).AsString();
      // The first text that resolves wins. A description without a value still lets the title be
      // tried.
      if (const auto named = PlaceholderName(written, *FMarks); named && !value) {
        value = resolve(*named);
        placeholder = named;
        tag = Trim(written);
      }
    }
    if (!value)
      continue;
    const std::optional<TPictureImage> image = LoadPicture(placeholder->Keyword, tag, *value);
    if (!image)
      continue;
    // The frame stays; the image goes in as large as it fits, aspect kept, centred.
    const double frameWidth = picture.Get("Width").AsDouble();
    const double frameHeight = picture.Get("Height").AsDouble();
    const double width = image->Info.WidthPoints();
    const double height = image->Info.HeightPoints();
    // A frame of 200 x 100 and an image of 400 x 100 give min(0.5, 1) = 0.5, so the image becomes
    // 200 x 50. A small image is enlarged in the same way.
    const double scale = std::min(frameWidth / width, frameHeight / height);
    picture.Get("Fill").Call("UserPictureBytes", {image->Bytes});
    const OleVariant crop = picture.Get("PictureFormat").Get("Crop");
    crop.Put("PictureWidth", width * scale);
    crop.Put("PictureHeight", height * scale);
    // Both texts are cleared if they read as tags, even the one that was not used, so the filled
    // picture is no placeholder any more. An ordinary description stays.
    for (const char* text : kPlaceholderTexts) {
      if (PlaceholderName(picture.Get(text).AsString(), *FMarks))
        picture.Put(text, "");
    }
  }
}

void TMerivo::ParseImages(const std::string& names, const TImageResolver& resolve) {
  for (const std::string& keyword : FPictureTagsInText) {
    if (ScanFor(FMarks->Prefix + keyword + names, TStoryScope::All)) {
      ForEachStory(
          [&](const TReportStory& story) { ParseImageTags(story, keyword, names, resolve); });
    }
  }
  // The placeholders this resolver fills; they are filled once.
  const std::string upperNames = UpperCase(names);
  std::vector<std::pair<std::string, std::string>> mine;
  for (const auto& placeholder : FImagePlaceholders) {
    const std::string& name = placeholder.second;
    // The resolver gets the upper-case name here and the name as written during the walk below, so
    // it has to answer alike for both. Empty names match every placeholder.
    if (name.compare(0, upperNames.size(), upperNames) == 0 && resolve(name))
      mine.push_back(placeholder);
  }
  if (mine.empty())
    return;
  WalkEveryStory([&] {
    ParseImagePlaceholders([&](const TPlaceholder& placeholder) -> std::optional<TImageValue> {
      if (std::find(mine.begin(), mine.end(),
                    std::pair{placeholder.Keyword, UpperCase(placeholder.Name)}) == mine.end())
        return std::nullopt;
      return resolve(placeholder.Name);
    });
  });
  // Those of a repetition are filled in each copy.
  if (!FScope) {
    // Erased names are neither looked for by later calls nor reported as unfilled, even if their
    // image could not be loaded, which LoadPicture has reported.
    for (const auto& placeholder : mine)
      FImagePlaceholders.erase(placeholder);
  }
}

}  // namespace merivo
