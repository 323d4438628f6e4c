#pragma once
// Records every file the program shows instead of starting a viewer, for its lifetime.

#include <string>
#include <vector>

#include "shell/FileViewer.h"

namespace qv::test {

class RecordingViewer : public shell::FileViewer {
  public:
    RecordingViewer() : previous_(shell::setFileViewer(this)) {}
    ~RecordingViewer() override { shell::setFileViewer(previous_); }
    RecordingViewer(const RecordingViewer&) = delete;
    RecordingViewer& operator=(const RecordingViewer&) = delete;

    void show(const std::string& path) override { shown.push_back(path); }
    std::vector<std::string> shown;

  private:
    shell::FileViewer* previous_;
};

}  // namespace qv::test
