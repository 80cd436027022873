#pragma once

// The fonts a run adds for itself alone: each held by a handle that removes
// it again when the last copy of the handle goes.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

// A font added for this process; removed when the last copy goes.
class PrivateFontHandle {
 public:
  PrivateFontHandle(std::filesystem::path path, std::function<void(const std::filesystem::path&)> remove);
  ~PrivateFontHandle();
  PrivateFontHandle(const PrivateFontHandle&) = delete;
  PrivateFontHandle& operator=(const PrivateFontHandle&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::function<void(const std::filesystem::path&)> m_remove;
};

// One handle per path, appended in order.
void MakePrivateFontHandles(const std::vector<std::filesystem::path>& paths,
                            const std::function<void(const std::filesystem::path&)>& remove,
                            std::vector<std::shared_ptr<PrivateFontHandle>>& handles);

}  // namespace qv
