#pragma once

#include <filesystem>

namespace zorabo::scenario {

// A fresh empty temporary folder, the current directory for as long as this lives; then
// the previous current directory comes back and the folder is removed with its content.
class WorkFolder {
  public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return folder_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace zorabo::scenario
