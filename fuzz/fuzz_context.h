#pragma once
// What every reader's fuzz target loads with: a context with default
// settings and a notifier and undo manager of its own, made fresh for each
// input so that no run sees another's objects. The log is switched off: the
// readers log every odd byte, and the log is not what is tested.

#include <spdlog/spdlog.h>

#include <memory>

#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "tests/support/fake_context.h"

namespace qv::fuzz {

struct FuzzContext {
  FuzzContext() {
    static const bool quiet = [] {
      spdlog::set_level(spdlog::level::off);
      return true;
    }();
    (void)quiet;
    context.notifier = &notifier;
    context.undoManager = &undoManager;
    context.crotchetDuration = 240;
  }

  Notifier notifier;
  UndoManager undoManager{[](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }};
  test::FakeContext context;
};

}  // namespace qv::fuzz
