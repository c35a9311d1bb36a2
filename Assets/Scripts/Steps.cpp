#include "Steps.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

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
      default:
        if (w.rfind("log:", 0) == 0) {
          op.kind = StepOp::Log;
          op.name = w.substr(4);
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

void SequencedBehaviour::Run(const Ops& ops) {
  for (const StepOp& op : ops) {
    switch (op.kind) {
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
}
