#include "tests/support/fake_context.h"

#include <stdexcept>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/symbols/ascii_case.h"

namespace qv::test {

FakeContext::FakeContext() : controlFlags(std::make_unique<ControlFlags>(config.get())) {
  // A test's snapshot never writes back into the store it was read from.
  controlFlags->doNotSaveConfig = true;
}

FakeContext::~FakeContext() = default;

void FakeContext::ReloadControlFlags() {
  controlFlags = std::make_unique<ControlFlags>(config.get());
  controlFlags->doNotSaveConfig = true;
}

void FakeContext::SetTicksPerDivision(Tick ticks) {
  if (ticks == ticksPerDivision) {
    return;
  }
  ticksPerDivision = ticks;
  if (notifier != nullptr) {
    notifier->Notify(PropertyId::ContextTicksPerDivision, std::to_string(ticks));
  }
}

CurrentToolProperties& FakeContext::GetCurrentToolProperties() {
  if (toolProperties == nullptr) {
    throw std::logic_error("FakeContext: no current tool properties were given");
  }
  return *toolProperties;
}

const CurrentToolProperties& FakeContext::GetCurrentToolProperties() const {
  if (toolProperties == nullptr) {
    throw std::logic_error("FakeContext: no current tool properties were given");
  }
  return *toolProperties;
}

std::shared_ptr<IConfig> FakeContext::GetConfig() const {
  if (config == nullptr) {
    throw std::runtime_error("internal error: attempted to access config structure before initialisation");
  }
  return config;
}

std::optional<SymbolDefinition> FakeContext::FindSymbol(const std::string& name) const {
  for (const auto& symbol : symbols) {
    if (symbol != nullptr && AsciiLowerCase(symbol->GetListingTitle()) == AsciiLowerCase(name)) {
      return *symbol;
    }
  }
  return std::nullopt;
}

}  // namespace qv::test
