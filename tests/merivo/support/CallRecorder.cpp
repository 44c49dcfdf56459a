/*
 * Records the calls made on automation objects as lines of text while passing them on to the real
 * objects. Wrap puts a recording object around a target, and an object that a call returns is
 * wrapped in turn, with the call that produced it as its path. All wrappers write to the one list
 * of the recorder through a shared pointer, so the list stays valid for wrappers that outlive the
 * recorder.
 */
#include "merivo/support/CallRecorder.h"

#include <cstdio>

namespace merivo::test {

namespace {

class TRecordingDispatch;

std::string Quote(const std::string& text) {
  std::string result = "\"";
  // Read as unsigned char so that bytes above 127, as in UTF-8, are not negative and do not fall
  // under the control characters below. A byte 7 becomes \x07.
  for (unsigned char c : text) {
    if (c == '\r') {
      result += "\\r";
    } else if (c == '\t') {
      result += "\\t";
    } else if (c == '"' || c == '\\') {
      result += '\\';
      result += static_cast<char>(c);
    } else if (c < 32) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      result += buffer;
    } else {
      result += static_cast<char>(c);
    }
  }
  return result + "\"";
}

// Declared ahead because the class logs with it, while its body needs the complete class for the
// cast.
std::string Format(const OleVariant& value);

// An automation object that logs every call and passes it on to the real object.
class TRecordingDispatch : public IDispatch {
 public:
  TRecordingDispatch(DispatchPtr target, std::string path,
                     std::shared_ptr<std::vector<std::string>> lines)
      : FTarget(std::move(target)), FPath(std::move(path)), FLines(std::move(lines)) {}

  const DispatchPtr& Target() const { return FTarget; }
  const std::string& Path() const { return FPath; }

  OleVariant Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) override {
    std::vector<OleVariant> passed;
    passed.reserve(args.size());
    // The real object must receive its own objects back and not their recording wrappers.
    for (const OleVariant& arg : args)
      passed.push_back(Unwrap(arg));

    const std::string call = FPath + "." + member.Str();
    // The last argument is the new value and those before it are indexes, so a put has at least
    // one argument. With 2 and "x" the line reads path.Member(2) := "x".
    if (kind == TInvokeKind::PropertyPut) {
      std::string line = call;
      if (args.size() > 1)
        line += FormatArgs(args, args.size() - 1);
      FLines->push_back(line + " := " + Format(args.back()));
      FTarget->Invoke(member, kind, passed);
      return OleVariant();
    }

    const std::string withArgs = call + FormatArgs(args, args.size());
    // The call is logged before it runs, so a call that fails still shows.
    const size_t index = FLines->size();
    // The position is kept because the target may cause further lines before it returns, and the
    // result must go to this call's line.
    if (kind == TInvokeKind::Method)
      FLines->push_back(call + FormatArgs(args, args.size(), true));
    OleVariant result = FTarget->Invoke(member, kind, passed);
    // No result is logged for an object. Its path, such as App.Open("a"), shows in the lines of
    // later calls on it instead.
    if (result.VarType() == OleVariant::TVarType::Dispatch) {
      return OleVariant(
          std::make_shared<TRecordingDispatch>(result.AsDispatch(), withArgs, FLines));
    }
    // A property read is logged only once its value is known, so one that throws leaves no line.
    if (kind == TInvokeKind::PropertyGet) {
      FLines->push_back(withArgs + " -> " + Format(result));
    } else if (!result.IsEmpty()) {
      (*FLines)[index] += " -> " + Format(result);
    }
    return result;
  }

 private:
  // Keeps the by-reference flag, and leaves plain values and objects that are not wrappers as they
  // are.
  static OleVariant Unwrap(const OleVariant& value) {
    if (value.VarType() != OleVariant::TVarType::Dispatch)
      return value;
    auto* recording = dynamic_cast<TRecordingDispatch*>(value.AsDispatch().get());
    if (!recording)
      return value;
    OleVariant inner(recording->Target());
    return value.IsByRef() ? OleVariant::ByRef(inner) : inner;
  }

  static std::string FormatArgs(const TOleArgs& args, size_t count, bool always = false) {
    if (count == 0 && !always)
      return "";
    std::string result = "(";
    for (size_t i = 0; i < count; ++i) {
      if (i > 0)
        result += ", ";
      result += Format(args[i]);
    }
    return result + ")";
  }

  DispatchPtr FTarget;
  std::string FPath;
  std::shared_ptr<std::vector<std::string>> FLines;
};

std::string Format(const OleVariant& value) {
  std::string text;
  switch (value.VarType()) {
    case OleVariant::TVarType::Empty:
      text = "Empty";
      break;
    case OleVariant::TVarType::Boolean:
      text = value.AsBoolean() ? "True" : "False";
      break;
    case OleVariant::TVarType::Integer:
      text = std::to_string(value.AsInteger());
      break;
    case OleVariant::TVarType::Double: {
      char buffer[32];
      // %g keeps six significant digits, so 0.1234567 is logged as 0.123457.
      std::snprintf(buffer, sizeof buffer, "%g", value.AsDouble());
      text = buffer;
      break;
    }
    case OleVariant::TVarType::String:
      text = Quote(value.AsString());
      break;
    case OleVariant::TVarType::Dispatch: {
      auto* recording = dynamic_cast<TRecordingDispatch*>(value.AsDispatch().get());
      text = recording ? recording->Path() : "<object>";
      break;
    }
  }
  return value.IsByRef() ? "&" + text : text;
}

}  // namespace

TCallRecorder::TCallRecorder() : FLines(std::make_shared<std::vector<std::string>>()) {}

OleVariant TCallRecorder::Wrap(const OleVariant& target, const std::string& name) const {
  return OleVariant(std::make_shared<TRecordingDispatch>(target.AsDispatch(), name, FLines));
}

const std::vector<std::string>& TCallRecorder::Lines() const {
  return *FLines;
}

std::vector<std::string> TCallRecorder::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> result;
  for (const std::string& line : *FLines) {
    if (line.compare(0, prefix.size(), prefix) == 0)
      result.push_back(line);
  }
  return result;
}

// Empties the shared list without replacing it, so existing wrappers go on logging to it.
void TCallRecorder::Clear() const {
  FLines->clear();
}

}  // namespace merivo::test
