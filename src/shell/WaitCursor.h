#pragma once
// Brackets a long operation with the wait cursor. Objects nest: the cursor shows while any of
// them shows it (the desktop counts begins and ends).

namespace qv::shell {

class WaitCursor {
  public:
    explicit WaitCursor(bool startNow = true);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Begin();  // no effect when this object already shows the cursor
    void End();    // no effect unless this object shows it
    bool Showing() const { return showing_; }

  private:
    bool showing_ = false;
};

}  // namespace qv::shell
