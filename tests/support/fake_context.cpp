/*
 * Holds the context calls that do more than read or store a field. The control flags are a
 * snapshot of the store, so a change to the store shows in them only after a rebuild. Tool
 * requests run through SetCurrentMusicTool, which the temporary and restoring calls share, so all
 * of them land in one record.
 */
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

// Setting the value already held publishes nothing. The field is written before the notification,
// so a listener that asks the context back sees the new ticks.
void FakeContext::SetTicksPerDivision(Tick ticks) {
  if (ticks == ticksPerDivision) {
    return;
  }
  ticksPerDivision = ticks;
  if (notifier != nullptr) {
    notifier->Notify(PropertyId::ContextTicksPerDivision, std::to_string(ticks));
  }
}

CurrentToolProperties& FakeContext::OwnToolProperties() const {
  if (m_ownToolProperties == nullptr) {
    // The division context is this context; the properties only read it and
    // set its ticks per division, as they do on the application's context.
    m_ownToolProperties = std::make_unique<CurrentToolProperties>(const_cast<FakeContext&>(*this), notifier);
  }
  return *m_ownToolProperties;
}

CurrentToolProperties& FakeContext::GetCurrentToolProperties() {
  return toolProperties != nullptr ? *toolProperties : OwnToolProperties();
}

const CurrentToolProperties& FakeContext::GetCurrentToolProperties() const {
  return toolProperties != nullptr ? *toolProperties : OwnToolProperties();
}

std::shared_ptr<IConfig> FakeContext::GetConfig() const {
  if (config == nullptr) {
    throw std::runtime_error("internal error: attempted to access config structure before initialisation");
  }
  return config;
}

// Zero clears the length; another value, even a negative one, is stored as given.
void FakeContext::SetShortStaveTitleLength(int length) {
  shortStaveTitleLength = length == 0 ? std::nullopt : std::optional<int>(length);
}

std::uint32_t FakeContext::GetNotePlayerDevice() const {
  return controlFlags->allMidiOutput ? controlFlags->playerDevice : controlFlags->notePlayerDevice;
}

void FakeContext::SetMusicFontName(const std::string& name) {
  config->SetString("Defaults.MusicFontName", name);
  ReloadControlFlags();
}

// Gives a copy of the first symbol whose title matches without regard to ASCII case; null entries
// are skipped.
std::optional<SymbolDefinition> FakeContext::FindSymbol(const std::string& name) const {
  for (const auto& symbol : symbols) {
    if (symbol != nullptr && AsciiLowerCase(symbol->GetListingTitle()) == AsciiLowerCase(name)) {
      return *symbol;
    }
  }
  return std::nullopt;
}

}  // namespace qv::test

namespace qv::test {

void FakeContext::SetCurrentMusicTool(MusicToolType type) {
  musicToolRequests.push_back(type);
  // The request is already recorded here. With no tool held, the same type asks the source again.
  if (type == currentMusicToolType && currentMusicTool) return;
  currentMusicToolType = type;
  currentMusicTool = musicToolSource ? musicToolSource(type) : nullptr;
}

void FakeContext::SetTemporaryMusicTool(MusicToolType type) {
  // A second temporary request is dropped unrecorded, so the type to go back to stays the first
  // one.
  if (musicToolBeforeTemporary) return;
  musicToolBeforeTemporary = currentMusicToolType;
  SetCurrentMusicTool(type);
}

void FakeContext::RestoreMusicTool() {
  ++restoreMusicToolCalls;
  if (!musicToolBeforeTemporary) return;
  const MusicToolType previous = *musicToolBeforeTemporary;
  musicToolBeforeTemporary.reset();
  // A fresh tool of the type, as the program's manager makes one.
  currentMusicTool.reset();
  // Without the reset above, a previous type equal to the current one would return early and keep
  // the old tool.
  SetCurrentMusicTool(previous);
}

}  // namespace qv::test
