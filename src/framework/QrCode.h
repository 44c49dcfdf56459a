#pragma once

#include <optional>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// A QR code holding text (its UTF-8 bytes, error correction level M) as a black and white
// PNG image, through libqrencode and libpng: each module a square of pixels, a quiet
// zone of four modules on every side, and a resolution that makes the whole image
// widthPoints wide (1/72 inch). nullopt when the text is too long for a QR code.
MERIVO_EXPORT std::optional<std::string> QrCodePng(const std::string& text, double widthPoints);

}  // namespace merivo
