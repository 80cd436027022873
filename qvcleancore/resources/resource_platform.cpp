/*
 * Keeps the two installed services in one mutex-guarded object: setters swap a function in and
 * return the old one, getters return copies that callers run after the lock is released.
 */
#include "qvcleancore/resources/resource_platform.h"

#include <mutex>
#include <utility>

namespace qv {
namespace {

struct Services {
  std::mutex mutex;
  ResourceStringLoader loader;
  MessageDialogFunction dialog;
};

// Built on the first call, so code running during static initialisation finds it ready; C++ makes
// that first construction thread-safe.
Services& Installed() {
  static Services services;
  return services;
}

}  // namespace

ResourceStringLoader SetResourceStringLoader(ResourceStringLoader loader) {
  Services& services = Installed();
  std::lock_guard lock(services.mutex);
  return std::exchange(services.loader, std::move(loader));
}

MessageDialogFunction SetMessageDialog(MessageDialogFunction dialog) {
  Services& services = Installed();
  std::lock_guard lock(services.mutex);
  return std::exchange(services.dialog, std::move(dialog));
}

ResourceStringLoader CurrentResourceStringLoader() {
  Services& services = Installed();
  std::lock_guard lock(services.mutex);
  return services.loader;
}

MessageDialogFunction CurrentMessageDialog() {
  Services& services = Installed();
  std::lock_guard lock(services.mutex);
  return services.dialog;
}

}  // namespace qv
