#pragma once

#include <memory>
#include <string>
#include <vector>

#include <merivo/framework/SysUtils.h>
#include <merivo/host/OleVariant.h>

namespace merivo::test {

// Passes every automation call on to the real object, except that the given call of
// one member (counted over the whole tree of objects reached through the wrapper)
// fails with EOleException, as a word processor that breaks down half-way would.
class TFailingWord {
 public:
  TFailingWord(std::string member, int failingCall)
      : FState(std::make_shared<TState>(TState{std::move(member), failingCall, 0})) {}

  OleVariant Wrap(const OleVariant& target) const {
    return OleVariant(std::make_shared<TFailingDispatch>(target.AsDispatch(), FState));
  }
  // How often the member was called, the failing call included.
  int Calls() const { return FState->Calls; }

 private:
  struct TState {
    std::string Member;
    int FailingCall;
    int Calls;
  };

  class TFailingDispatch : public IDispatch {
   public:
    TFailingDispatch(DispatchPtr target, std::shared_ptr<TState> state)
        : FTarget(std::move(target)), FState(std::move(state)) {}

    OleVariant Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) override {
      if (SameText(member.Str(), FState->Member) && ++FState->Calls == FState->FailingCall)
        throw EOleException(member.Str() + ": the word processor stopped answering");
      std::vector<OleVariant> passed;
      for (const OleVariant& arg : args)
        passed.push_back(Unwrap(arg));
      OleVariant result = FTarget->Invoke(member, kind, passed);
      if (result.VarType() != OleVariant::TVarType::Dispatch)
        return result;
      return OleVariant(std::make_shared<TFailingDispatch>(result.AsDispatch(), FState));
    }

   private:
    static OleVariant Unwrap(const OleVariant& value) {
      if (value.VarType() != OleVariant::TVarType::Dispatch)
        return value;
      const auto* wrapped = dynamic_cast<const TFailingDispatch*>(value.AsDispatch().get());
      if (wrapped == nullptr)
        return value;
      OleVariant inner(wrapped->FTarget);
      return value.IsByRef() ? OleVariant::ByRef(inner) : inner;
    }

    DispatchPtr FTarget;
    std::shared_ptr<TState> FState;
  };

  std::shared_ptr<TState> FState;
};

}  // namespace merivo::test
