/*
 * Fills the link, HTML and Markdown tags of a Word document, and the hyperlinks whose address is
 * itself a tag. NoteRichValues has to run first: it records the keywords and address tags found in
 * FRichTagsInText and FLinkAddresses, and the later steps look only for what these two sets hold.
 * ParseRichValues takes a resolver for names with a given start, hands tags in the text to
 * PutValue and rewrites hyperlink addresses itself. Names it has dealt with leave FLinkAddresses,
 * so ReportUnfilledLinkAddresses, run last, finds those that got no value.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/data/LinkAddress.h>
#include <merivo/framework/Html.h>
#include <merivo/framework/Markdown.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/framework/TempFiles.h>

namespace merivo {

namespace {

const char* const kLinkKeyword = "link:";
const char* const kHtmlKeyword = "html:";
const char* const kMarkdownKeyword = "md:";
// NoteRichValues scans for these. A keyword added here also needs a branch in PutValue, which
// takes one it does not know for a picture.
const char* const kRichKeywords[] = {kLinkKeyword, kHtmlKeyword, kMarkdownKeyword};

// Text with its percent escapes ("%3C") decoded, as a link's address may hold a tag.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the percent sign, so "100%" and "%zz" stay as written.
    // The text is decoded once: "%253C" gives "%3C", not "<".
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The addresses of the a elements of an HTML fragment that may not become links.
void RefusedAddresses(const THtmlNode& node, std::vector<std::string>& refused) {
  if (node.Name == "a") {
    const std::string href = node.Attribute("href");
    if (!href.empty() && !IsSafeLinkAddress(href))
      refused.push_back(href);
  }
  // Children are visited whether or not the element itself was refused, and an address used twice
  // is listed twice.
  for (const THtmlNode& child : node.Children)
    RefusedAddresses(child, refused);
}

// How a problem quotes the hyperlink whose address is the tag of a name.
std::string LinkTagText(const std::string& name, const TWRMarks& marks) {
  return "hyperlink to " + marks.Prefix + name + marks.Postfix;
}

std::string RefusedLink(const std::string& address, const std::string& source) {
  return "link address " + ProblemQuote(address) + " (" + source +
         ") is not an http, https or mailto address";
}

}  // namespace

std::optional<std::string> LinkAddressTag(const OleVariant& hyperlink, const TWRMarks& marks) {
  std::string address = hyperlink.Get("Address").AsString();
  // Word keeps the part of an address after "#" in SubAddress, so the two are joined again before
  // the marks are looked for.
  const std::string subAddress = hyperlink.Get("SubAddress").AsString();
  if (!subAddress.empty())
    address += "#" + subAddress;
  const std::string written = Trim(PercentDecoded(address));
  // The marks are compared in upper case, but the name is cut from the text as written and keeps
  // its letter case.
  const std::string upper = UpperCase(written);
  const std::string prefix = UpperCase(marks.Prefix);
  const std::string postfix = UpperCase(marks.Postfix);
  // With the marks "<" and ">", "%3Clink:Site%3E" is decoded to "<link:Site>" and gives "Site".
  // The text has to be longer than both marks together, so "<>" is no tag and the marks cannot
  // overlap. Empty marks would match every address.
  if (prefix.empty() || postfix.empty() || upper.size() <= prefix.size() + postfix.size() ||
      upper.compare(0, prefix.size(), prefix) != 0 ||
      upper.compare(upper.size() - postfix.size(), postfix.size(), postfix) != 0) {
    return std::nullopt;
  }
  std::string name = written.substr(prefix.size(), written.size() - prefix.size() - postfix.size());
  // The address may be written as a link tag too.
  if (UpperCase(name).rfind(UpperCase(kLinkKeyword), 0) == 0)
    name.erase(0, std::char_traits<char>::length(kLinkKeyword));
  return name;
}

void TMerivo::NoteRichValues() {
  // Both sets are emptied before the early return, so without a closing mark the later steps find
  // nothing to do.
  FRichTagsInText.clear();
  FLinkAddresses.clear();
  if (FMarks->Postfix.empty())
    return;
  for (const char* keyword : kRichKeywords) {
    if (ScanFor(FMarks->Prefix + keyword, TStoryScope::All))
      FRichTagsInText.insert(keyword);
  }
  ForEachAddressTag(
      [&](const OleVariant&, const std::string& name) { FLinkAddresses.insert(UpperCase(name)); });
}

void TMerivo::ForEachAddressTag(
    const std::function<void(const OleVariant& link, const std::string& name)>& visit) {
  WalkEveryStory([&] {
    const OleVariant links = FWordApp.Get("Selection").Get("Range").Get("Hyperlinks");
    // Word counts hyperlinks from 1. The count is read once per story, so a visitor may change a
    // link but must not add or remove one.
    const int64_t count = links.Get("Count").AsInteger();
    for (int64_t i = 1; i <= count; ++i) {
      const OleVariant link = links.Call("Item", {i});
      if (const std::optional<std::string> name = LinkAddressTag(link, *FMarks))
        visit(link, *name);
    }
  });
}

void TMerivo::ReportUnfilledLinkAddresses() {
  if (FLinkAddresses.empty())
    return;
  // The set holds only names, so the document is walked again to report each hyperlink that still
  // carries one: two links with the same unfilled name give two problems.
  ForEachAddressTag([&](const OleVariant&, const std::string& name) {
    if (FLinkAddresses.count(UpperCase(name)) != 0)
      ReportProblem(kLinkAddressUnfilled, LinkTagText(name, *FMarks));
  });
}

bool TMerivo::PutLink(const std::string& tag, const TImageValue& value) {
  const std::string address = Trim(value.Text);
  // A refused address leaves the document as it is: the problem is reported before the selection
  // is touched.
  if (!IsSafeLinkAddress(address)) {
    ReportProblem(RefusedLink(address, value.Source), tag);
    return false;
  }
  const OleVariant selection = FWordApp.Get("Selection");
  // The address is its text too, which stays data.
  const OleVariant link =
      FWordDoc.Get("Hyperlinks")
          .Call("Add", {selection.Get("Range"), address, "", "", FValueMarks.Inert(address)});
  // The selection is moved behind the new link, whose end is known only after the insertion, as
  // the shown text sets its length.
  const int64_t end = link.Get("Range").Get("End").AsInteger();
  selection.Put("Start", end);
  selection.Put("End", end);
  return true;
}

bool TMerivo::PutHtml(const std::string& tag, const TImageValue& value, bool markdown) {
  const std::string html = markdown ? MarkdownToHtml(value.Text) : value.Text;
  // The word processor makes no link of such an address; its text stays.
  std::vector<std::string> refused;
  // Refused links are only reported here. The HTML goes in unchanged, and the value counts as put.
  RefusedAddresses(ParseHtml(html), refused);
  for (const std::string& address : refused)
    ReportProblem(RefusedLink(address, value.Source) + ", its text is shown without it", tag);
  // InsertFile reads from a path, so the HTML goes through a file, held by this local object until
  // the method returns.
  const TTemporaryFile file("merivo_html_", ".html", html);
  const OleVariant selection = FWordApp.Get("Selection");
  // The start is taken before the insertion, because the selection moves with it. The two
  // positions enclose what was inserted, which is made inert so that text in the value that looks
  // like a tag stays data.
  const int64_t start = SelectionStart(selection);
  selection.Call("InsertFile", {file.Path(), "", false, false, false});
  MakeInertBetween(start, SelectionStart(selection));
  return true;
}

bool TMerivo::PutValue(const std::string& keyword, const std::string& tag,
                       const TImageValue& value) {
  // The keyword may come in any letter case. One that means neither a link, HTML nor Markdown is
  // left to PutPicture.
  const std::string lower = LowerCase(keyword);
  if (lower == kLinkKeyword)
    return PutLink(tag, value);
  if (lower == kHtmlKeyword || lower == kMarkdownKeyword)
    return PutHtml(tag, value, lower == kMarkdownKeyword);
  return PutPicture(lower, tag, value);
}

void TMerivo::ParseRichValues(const std::string& names, const TImageResolver& resolve) {
  for (const std::string& keyword : FRichTagsInText) {
    // This scan spares the walk through the stories when no tag of the keyword starts with these
    // names.
    if (!ScanFor(FMarks->Prefix + keyword + names, TStoryScope::All))
      continue;
    ForEachStory([&](const TReportStory& story) {
      ForEachTagIn(story, FMarks->Prefix + keyword + names, [&](const std::string& inner) {
        // With names "Orders." the tag "<link:Orders.Site>" gives inner "Site", and the resolver
        // is asked for "Orders.Site".
        const std::optional<TImageValue> value = resolve(names + inner);
        if (!value)
          return false;
        return PutValue(keyword, FMarks->Prefix + keyword + names + inner + FMarks->Postfix,
                        *value);
      });
    });
  }

  // The hyperlinks whose addresses this resolver gives; each is given once.
  const std::string upperNames = UpperCase(names);
  std::vector<std::string> mine;
  for (const std::string& name : FLinkAddresses) {
    // The set holds upper-case names, so the resolver is asked for "ORDERS.SITE" here and for the
    // name as written below. It has to answer alike for both.
    if (name.compare(0, upperNames.size(), upperNames) == 0 && resolve(name))
      mine.push_back(name);
  }
  if (mine.empty())
    return;
  ForEachAddressTag([&](const OleVariant& link, const std::string& name) {
    if (std::find(mine.begin(), mine.end(), UpperCase(name)) == mine.end())
      return;
    const std::optional<TImageValue> value = resolve(name);
    const std::string address = Trim(value->Text);
    if (!IsSafeLinkAddress(address)) {
      ReportProblem(RefusedLink(address, value->Source), LinkTagText(name, *FMarks));
      return;
    }
    // A tag with "#" in it was split over both parts. The old SubAddress is cleared, as it would
    // otherwise still follow the new address.
    link.Put("SubAddress", "");
    link.Put("Address", address);
  });
  // Those of a repetition are given in each copy.
  if (!FScope) {
    // Refused names are erased as well: their problem is already reported, and they should not be
    // reported again as unfilled.
    for (const std::string& name : mine)
      FLinkAddresses.erase(name);
  }
}

}  // namespace merivo
