#pragma once

namespace merivo {

// The characters of a name in a statement's text (a parameter's, after its colon): a
// letter, "_" or any byte of a character beyond ASCII to begin with, then digits and "$"
// too.
inline bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

inline bool IsNamePart(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

}  // namespace merivo
