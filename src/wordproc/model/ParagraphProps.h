#pragma once

#include <atomic>
#include <string_view>

#include "wordproc/model/Format.h"
#include "wordproc/model/SharedXml.h"

namespace merivo::wordproc {

// What a paragraph carries besides its items: its properties, the formatting of its mark
// and the section properties its mark ends. It never changes once made, and paragraphs
// with the same share one (the rows copied from a template row, the paragraphs of a file
// that look alike): one pointer in each paragraph, none made for a paragraph without any.
class TParagraphProps {
 public:
  TParagraphProps() = default;
  TParagraphProps(TSharedXml propsXml, TCharFormat markFormat, TSharedXml sectionPropsXml);
  TParagraphProps(const TParagraphProps& other);
  TParagraphProps(TParagraphProps&& other) noexcept;
  TParagraphProps& operator=(TParagraphProps other) noexcept;
  ~TParagraphProps();

  const TSharedXml& PropsXml() const { return Data().PropsXml; }
  const TCharFormat& MarkFormat() const { return Data().MarkFormat; }
  const TSharedXml& SectionPropsXml() const { return Data().SectionPropsXml; }

 private:
  struct TData {
    std::atomic<long> References{1};
    TSharedXml PropsXml;
    TCharFormat MarkFormat;
    TSharedXml SectionPropsXml;
    // The three fragments (their one shared string each) and the bold state.
    char KeyBytes[3 * sizeof(void*) + 1]{};

    std::string_view Key() const { return {KeyBytes, sizeof KeyBytes}; }
  };
  static const TData kNone;

  const TData& Data() const { return FData ? *FData : kNone; }

  TData* FData = nullptr;
};

}  // namespace merivo::wordproc
