#include "Steps.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "ProgressStore.h"

Ops ParseOps(std::string_view text) {
  Ops ops;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) {
    StepOp op{StepOp::Show, "", "", 0};
    auto numberAfterColon = [&](StepOp::Kind kind) {
      size_t colon = w.find(':');
      if (colon == std::string::npos) throw std::invalid_argument("step word '" + w + "' needs ':NUMBER'");
      op.kind = kind;
      op.name = w.substr(1, colon - 1);
      op.number = std::strtod(w.c_str() + colon + 1, nullptr);
    };
    switch (w[0]) {
      case '+':
        op.kind = StepOp::Show;
        op.name = w.substr(1);
        break;
      case '-':
        op.kind = StepOp::Hide;
        op.name = w.substr(1);
        break;
      case '>':
        numberAfterColon(StepOp::Later);
        break;
      case '@':
        numberAfterColon(StepOp::MoveTo);
        break;
      case '~':
        op.kind = StepOp::Sound;
        op.name = w.substr(1);
        break;
      case '!': {
        size_t dot = w.find('.');
        if (dot == std::string::npos) throw std::invalid_argument("step word '" + w + "' needs '!field.Method'");
        op.kind = StepOp::Call;
        op.name = w.substr(1, dot - 1);
        op.arg = w.substr(dot + 1);
        break;
      }
      case '|':
        if (w != "||") throw std::invalid_argument("step word '" + w + "': branches are split by ||");
        op.kind = StepOp::Otherwise;
        break;
      case '?':
        if (size_t eq = w.find('='); eq != std::string::npos) {
          op.kind = StepOp::IfInt;
          op.name = w.substr(1, eq - 1);
          op.number = std::strtod(w.c_str() + eq + 1, nullptr);
          break;
        }
        op.kind = w.size() > 1 && w[1] == '!' ? StepOp::IfFalse : StepOp::IfTrue;
        op.name = w.substr(op.kind == StepOp::IfFalse ? 2 : 1);
        break;
      default:
        auto after = [&](const char* prefix, StepOp::Kind kind) {
          if (w.rfind(prefix, 0) != 0) return false;
          op.kind = kind;
          op.name = w.substr(std::string_view(prefix).size());
          return true;
        };
        if (after("log:", StepOp::Log) || after("set:", StepOp::SetFlag) || after("clear:", StepOp::ClearFlag) ||
            after("save:", StepOp::Save) || after("call:", StepOp::Action))
          break;
        if (after("int:", StepOp::SetInt)) {
          size_t eq = op.name.find('=');
          if (eq == std::string::npos) throw std::invalid_argument("step word '" + w + "' needs 'int:name=N'");
          op.number = std::strtod(op.name.c_str() + eq + 1, nullptr);
          op.name = op.name.substr(0, eq);
          break;
        }
        throw std::invalid_argument("unknown step word '" + w + "'");
    }
    ops.push_back(op);
  }
  return ops;
}

std::set<std::string> ObjectsOf(const Ops& ops) {
  std::set<std::string> out;
  for (const StepOp& op : ops)
    if (op.kind == StepOp::Show || op.kind == StepOp::Hide || op.kind == StepOp::MoveTo) out.insert(op.name);
  return out;
}

void SequencedBehaviour::Action(const std::string& name) {
  throw std::logic_error(Class().name + " has no action " + name);
}

void SequencedBehaviour::Run(const Ops& ops) {
  // Each branch runs until its end; a branch stopped by its guard hands over to the next one.
  for (size_t at = 0; at < ops.size();) {
    if (RunBranch(ops, at)) return;
    while (at < ops.size() && ops[at].kind != StepOp::Otherwise) ++at;
    if (at < ops.size()) ++at;
  }
}

bool SequencedBehaviour::RunBranch(const Ops& ops, size_t from) {
  auto flag = [this](const std::string& name) -> bool& {
    auto it = Class().boolFields.find(name);
    if (it == Class().boolFields.end()) throw std::logic_error(Class().name + " has no bool field " + name);
    return it->second(*this);
  };
  for (size_t i = from; i < ops.size(); ++i) {
    const StepOp& op = ops[i];
    switch (op.kind) {
      case StepOp::Otherwise:
        return true;
      case StepOp::IfTrue:
        if (!flag(op.name)) return false;
        break;
      case StepOp::IfFalse:
        if (flag(op.name)) return false;
        break;
      case StepOp::SetFlag:
        flag(op.name) = true;
        break;
      case StepOp::ClearFlag:
        flag(op.name) = false;
        break;
      case StepOp::IfInt: {
        auto it = Class().intFields.find(op.name);
        if (it == Class().intFields.end()) throw std::logic_error(Class().name + " has no int field " + op.name);
        if (it->second(*this) != static_cast<int>(op.number)) return false;
        break;
      }
      case StepOp::SetInt: {
        auto it = Class().intFields.find(op.name);
        if (it == Class().intFields.end()) throw std::logic_error(Class().name + " has no int field " + op.name);
        it->second(*this) = static_cast<int>(op.number);
        break;
      }
      case StepOp::Save:
        Store().Save(op.name, true);
        break;
      case StepOp::Action:
        Action(op.name);
        break;
      case StepOp::Show:
        SetShown(op.name, true);
        break;
      case StepOp::Hide:
        SetShown(op.name, false);
        break;
      case StepOp::Later:
        CallLater(op.name, op.number);
        break;
      case StepOp::Sound:
        PlaySound(op.name);
        break;
      case StepOp::Log:
        Log(op.name);
        break;
      case StepOp::Call:
        Call(op.name, op.arg);
        break;
      case StepOp::MoveTo:
        SetLocalOffset(Ref(op.name), static_cast<float>(op.number), 0, 0);
        break;
    }
  }
  return true;
}
