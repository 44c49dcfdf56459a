#pragma once

#include <optional>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/data/ImageFiles.h>
#include <merivo/host/OleVariant.h>

namespace merivo {

// The keywords of the tags that become pictures: of an image, and of a QR code.
extern const char* const kPictureKeywords[2];

// The texts of a picture that may name it a placeholder: its description and its title.
extern const char* const kPlaceholderTexts[2];

// The pictures of the story selected as a whole: its inline pictures, then the pictures
// among its floating shapes.
std::vector<OleVariant> StoryPictures(const OleVariant& wordApp);

// The keyword and NAME of a picture's text that reads prefix + "image:" or "qr:" + NAME +
// postfix (blanks around it and letter case ignored), or nullopt.
std::optional<TPlaceholder> PlaceholderName(const std::string& text, const TWRMarks& marks);

}  // namespace merivo
