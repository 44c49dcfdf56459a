#include <algorithm>

#include "framework/SysUtils.h"
#include "framework/SystemCalls.h"
#include "merivo/core/Merivo.h"
#include "merivo/data/PicturePlaceholders.h"

namespace merivo {

namespace {

const char* const kImageKeyword = "image:";

}  // namespace

void TMerivo::WalkEveryStory(const std::function<void()>& visit) {
  const TReportStory* before = FStory;
  try {
    merivo::ForEachStory(FWordDoc, TStoryScope::All, false, [&](const TReportStory& story) {
      FStory = &story;
      visit();
      FStory = before;
      return true;
    });
  } catch (...) {
    FStory = before;
    throw;
  }
}

void TMerivo::NoteImages() {
  FImagePlaceholders.clear();
  FImageTagsInText = false;
  if (FMarks->Postfix.empty())
    return;
  FImageTagsInText = ScanFor(FMarks->Prefix + kImageKeyword, TStoryScope::All);
  WalkEveryStory([&] {
    for (const OleVariant& picture : StoryPictures(FWordApp)) {
      for (const char* text : kPlaceholderTexts) {
        if (const auto name = PlaceholderName(picture.Get(text).AsString(), *FMarks))
          FImagePlaceholders.insert(UpperCase(*name));
      }
    }
  });
}

std::optional<TPictureImage> TMerivo::LoadImage(const std::string& tag, const TImageValue& value) {
  const std::string path = value.Blob ? std::string() : Trim(value.Text);
  if (value.Blob ? value.Text.empty() : path.empty()) {
    ReportProblem("image " + value.Source + " is empty", tag);
    return std::nullopt;
  }
  try {
    if (value.Blob)
      return TPictureImage::OfBytes(value.Text, value.Source);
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
    ReportProblem(std::string("image ") + e.what(), tag);
    return std::nullopt;
  }
}

void TMerivo::ParseImageTags(const TReportStory& story, const std::string& names,
                             const TImageResolver& resolve) {
  ForEachTagIn(story, FMarks->Prefix + kImageKeyword + names, [&](const std::string& inner) {
    const std::string name = names + inner;
    const std::optional<TImageValue> value = resolve(name);
    if (!value)
      return false;
    const std::optional<TPictureImage> image =
        LoadImage(FMarks->Prefix + kImageKeyword + name + FMarks->Postfix, *value);
    if (!image)
      return false;
    FWordApp.Get("Selection").Get("InlineShapes").Call("AddPictureBytes", {image->Bytes});
    return true;
  });
}

void TMerivo::ParseImagePlaceholders(const TImageResolver& resolve) {
  for (const OleVariant& picture : StoryPictures(FWordApp)) {
    std::optional<TImageValue> value;
    std::string tag;
    for (const char* text : kPlaceholderTexts) {
      const std::string written = picture.Get(text).AsString();
      if (const auto name = PlaceholderName(written, *FMarks); name && !value) {
        value = resolve(*name);
        tag = Trim(written);
      }
    }
    if (!value)
      continue;
    const std::optional<TPictureImage> image = LoadImage(tag, *value);
    if (!image)
      continue;
    // The frame stays; the image goes in as large as it fits, aspect kept, centred.
    const double frameWidth = picture.Get("Width").AsDouble();
    const double frameHeight = picture.Get("Height").AsDouble();
    const double width = image->Info.WidthPoints();
    const double height = image->Info.HeightPoints();
    const double scale = std::min(frameWidth / width, frameHeight / height);
    picture.Get("Fill").Call("UserPictureBytes", {image->Bytes});
    const OleVariant crop = picture.Get("PictureFormat").Get("Crop");
    crop.Put("PictureWidth", width * scale);
    crop.Put("PictureHeight", height * scale);
    for (const char* text : kPlaceholderTexts) {
      if (PlaceholderName(picture.Get(text).AsString(), *FMarks))
        picture.Put(text, "");
    }
  }
}

void TMerivo::ParseImages(const std::string& names, const TImageResolver& resolve) {
  if (FImageTagsInText && ScanFor(FMarks->Prefix + kImageKeyword + names, TStoryScope::All)) {
    ForEachStory([&](const TReportStory& story) { ParseImageTags(story, names, resolve); });
  }
  // The placeholders this resolver fills; they are filled once.
  const std::string upperNames = UpperCase(names);
  std::vector<std::string> mine;
  for (const std::string& name : FImagePlaceholders) {
    if (name.compare(0, upperNames.size(), upperNames) == 0 && resolve(name))
      mine.push_back(name);
  }
  if (mine.empty())
    return;
  WalkEveryStory([&] {
    ParseImagePlaceholders([&](const std::string& name) -> std::optional<TImageValue> {
      if (std::find(mine.begin(), mine.end(), UpperCase(name)) == mine.end())
        return std::nullopt;
      return resolve(name);
    });
  });
  for (const std::string& name : mine)
    FImagePlaceholders.erase(name);
}

}  // namespace merivo
