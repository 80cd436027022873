/*
 * Ties the removal of an added font to the lifetime of its shared handle: the stored callback runs
 * with the path in the destructor.
 */
#include "qvcore/private_font_handle.h"

namespace qv {

PrivateFontHandle::PrivateFontHandle(std::filesystem::path path,
                                     std::function<void(const std::filesystem::path&)> remove)
    : m_path(std::move(path)), m_remove(std::move(remove)) {}

PrivateFontHandle::~PrivateFontHandle() {
  if (m_remove) {
    m_remove(m_path);
  }
}

// Handles already in the vector stay, and each new one keeps its own copy of the callback.
void MakePrivateFontHandles(const std::vector<std::filesystem::path>& paths,
                            const std::function<void(const std::filesystem::path&)>& remove,
                            std::vector<std::shared_ptr<PrivateFontHandle>>& handles) {
  for (const auto& path : paths) {
    handles.push_back(std::make_shared<PrivateFontHandle>(path, remove));
  }
}

}  // namespace qv
