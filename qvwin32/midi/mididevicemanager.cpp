/*
 * Opens winmm MIDI devices so that callers asking for the same id share one handle object, and
 * wraps the calls made on such handles. Both open functions pass a small lambda to one template,
 * which looks in a registry for its direction and runs the lambda only when no live handle is
 * found there. The registry holds weak references and so keeps no device open: the callers'
 * references do that, and the last one to go runs the destructor that closes the device. The
 * service class adapts the interface to these functions and returns winmm results as int.
 */
#include "qvwin32/midi/mididevicemanager.h"

#include <map>
#include <mutex>
#include <utility>

#include "common/log.h"
#include "qvwin32/mididevices.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv::play {

namespace {

// Open handles by device id. Entries stay for the life of the process; an
// expired one is overwritten by the next open of its device.
template <typename Handle>
struct HandleRegistry {
  std::mutex mutex;
  // A weak reference expires with the last holder, so a closed handle can't be handed out again.
  std::map<std::int32_t, std::weak_ptr<Handle>> handles;
};

// Inputs and outputs are numbered separately by winmm: output 0 and input 0 are different devices
// and need separate maps.
HandleRegistry<SharedMidiOutHandle>& OutputRegistry() {
  static HandleRegistry<SharedMidiOutHandle> registry;
  return registry;
}

HandleRegistry<SharedMidiInHandle>& InputRegistry() {
  static HandleRegistry<SharedMidiInHandle> registry;
  return registry;
}

// The system's text for a winmm result through one of its two error-text
// calls; empty when the call knows no text.
std::string WinmmErrorText(const std::function<MMRESULT(MMRESULT, char*, UINT)>& query, MMRESULT code,
                           std::size_t size) {
  std::string text(size, '\0');
  // An empty function is treated like a failed query, so both lead to the caller's fallback text.
  if (!query || query(code, text.data(), static_cast<UINT>(text.size())) != MMSYSERR_NOERROR) {
    return {};
  }
  // Cuts the buffer at the first null: a text of 20 characters in a buffer of 1024 becomes a
  // string of length 20, without the padding.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

// Looks up, opens and stores under the registry's lock, so two threads
// opening one device share one open.
template <typename Handle, typename Raw, typename Open>
std::shared_ptr<Handle> OpenShared(HandleRegistry<Handle>& registry, std::int32_t id, Open open,
                                   const std::function<MMRESULT(MMRESULT, char*, UINT)>& errorText,
                                   const char* side, MMRESULT* resultOut = nullptr) {
  // Held during the driver's open as well, so opens of other devices in this direction wait too.
  // The mutex is not recursive: the open function must not come back here for the same registry.
  const std::lock_guard lock(registry.mutex);
  // Set before the lookup, because the return for a handle already held skips the open and its
  // result.
  if (resultOut != nullptr) {
    *resultOut = MMSYSERR_NOERROR;
  }
  // Creates an empty entry for a new id. If the open fails the entry stays empty, so the next call
  // tries the device again.
  std::weak_ptr<Handle>& entry = registry.handles[id];
  if (std::shared_ptr<Handle> open_ = entry.lock()) {
    return open_;
  }
  Raw raw{};
  const MMRESULT result = open(&raw);
  if (resultOut != nullptr) {
    *resultOut = result;
  }
  if (result != MMSYSERR_NOERROR) {
    std::string text = WinmmErrorText(errorText, result, 1024);
    if (text.empty()) {
      text = "Unknown MIDI error";
    }
    QV_LOG_ERROR("error {} opening MIDI {}", text, side);
    return {};
  }
  auto handle = std::make_shared<Handle>(raw);
  // The weak entry adds no owner; the returned reference is the only one at this point.
  entry = handle;
  return handle;
}

class DeviceManagerService final : public IMidiDeviceManager {
 public:
  std::shared_ptr<SharedMidiOutHandle> OpenOutputDevice(std::int32_t id, int* result) override {
    MMRESULT opened = MMSYSERR_NOERROR;
    // The qualified name selects the static function with the shared registry, not this method.
    // The local variable is needed because MMRESULT is unsigned and the interface uses int.
    auto handle = MidiDeviceManager::OpenOutputDevice(id, &opened);
    if (result != nullptr) {
      *result = static_cast<int>(opened);
    }
    return handle;
  }
  bool DeviceSupportsPatchCaching(std::int32_t id) override { return win::DeviceSupportsPatchCaching(id); }
  int SendShortMessage(const std::shared_ptr<SharedMidiOutHandle>& out, std::uint32_t message) override {
    return static_cast<int>(win::Winmm().outShortMsg(out->Get(), message));
  }
  int ResetOutput(const std::shared_ptr<SharedMidiOutHandle>& out) override {
    return static_cast<int>(win::Winmm().outReset(out->Get()));
  }
  int ResetInput(const std::shared_ptr<SharedMidiInHandle>& in) override {
    return static_cast<int>(win::Winmm().inReset(in->Get()));
  }
  int CachePatches(const std::shared_ptr<SharedMidiOutHandle>& out, int bank, PatchCacheTable& patches,
                   bool bestFit) override {
    // The table has the layout of winmm's patch array, 128 words of 16 bits, so its data can be
    // passed directly.
    return static_cast<int>(win::Winmm().outCachePatches(out->Get(), static_cast<UINT>(bank), patches.data(),
                                                         bestFit ? MIDI_CACHE_BESTFIT : 0));
  }
  int CacheDrumPatches(const std::shared_ptr<SharedMidiOutHandle>& out, int drumPatch, PatchCacheTable& keys,
                       bool bestFit) override {
    return static_cast<int>(win::Winmm().outCacheDrumPatches(out->Get(), static_cast<UINT>(drumPatch), keys.data(),
                                                             bestFit ? MIDI_CACHE_BESTFIT : 0));
  }
  std::string GetErrorText(int code) override {
    // The input call's table holds the output codes too.
    std::string text = WinmmErrorText(win::Winmm().inGetErrorTextA, static_cast<MMRESULT>(code), 256);
    return text.empty() ? "Unknown MIDI error" : text;
  }
};

}  // namespace

SharedMidiOutHandle::~SharedMidiOutHandle() {
  if (const auto& close = win::Winmm().outClose) {
    close(m_handle);
  }
}

SharedMidiInHandle::~SharedMidiInHandle() {
  if (const auto& close = win::Winmm().inClose) {
    close(m_handle);
  }
}

std::shared_ptr<SharedMidiOutHandle> MidiDeviceManager::OpenOutputDevice(std::int32_t id, MMRESULT* result) {
  const auto& winmm = win::Winmm();
  // The cast turns id -1 into 0xFFFFFFFF, the value of MIDI_MAPPER. Capturing the function table
  // by reference is enough, as the lambda runs before this call returns.
  return OpenShared<SharedMidiOutHandle, HMIDIOUT>(
      OutputRegistry(), id,
      [&winmm, id](HMIDIOUT* raw) { return winmm.outOpen(raw, static_cast<UINT>(id), 0, 0, CALLBACK_NULL); },
      winmm.outGetErrorTextA, "output", result);
}

std::shared_ptr<SharedMidiInHandle> MidiDeviceManager::OpenInputDevice(std::int32_t id, MidiInCallback callback,
                                                                      DWORD_PTR instance) {
  const auto& winmm = win::Winmm();
  // No result pointer is passed, so callers see a failure only as an empty reference; the reason
  // goes to the log.
  return OpenShared<SharedMidiInHandle, HMIDIIN>(
      InputRegistry(), id,
      [&winmm, id, callback, instance](HMIDIIN* raw) {
        return winmm.inOpen(raw, static_cast<UINT>(id), reinterpret_cast<DWORD_PTR>(callback), instance,
                            CALLBACK_FUNCTION);
      },
      winmm.inGetErrorTextA, "input");
}

// The service has no state of its own: several instances still share handles through the
// process-wide registries.
std::shared_ptr<IMidiDeviceManager> CreateMidiDeviceManager() { return std::make_shared<DeviceManagerService>(); }

}  // namespace qv::play
