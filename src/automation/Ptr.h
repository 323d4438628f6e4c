#pragma once
// A counted reference to an automation interface: copies add a reference, destruction releases
// it. Raw pointers cross the boundary only where the owner of a reference changes hands
// (`adopt` takes over a reference, `detach` hands one out).

#include <cstddef>
#include <utility>

#include "automation/Unknown.h"

namespace qv::automation {

template <class T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Adds a reference of its own.
    Ptr(T* p) : p_(p) {
        if (p_) {
            p_->addRef();
        }
    }
    Ptr(const Ptr& other) : Ptr(other.p_) {}
    Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    Ptr(const Ptr<U>& other) : Ptr(static_cast<T*>(other.get())) {}
    template <class U>
    Ptr(Ptr<U>&& other) noexcept : p_(other.detach()) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    // Takes over a reference the caller already holds.
    static Ptr adopt(T* p) {
        Ptr r;
        r.p_ = p;
        return r;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Hands the reference to the caller, who must release it.
    T* detach() { return std::exchange(p_, nullptr); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) {
            p->release();
        }
    }

    // Asks the object for interface I; null when it does not have it.
    template <class I>
    Ptr<I> query() const {
        return p_ ? Ptr<I>::adopt(static_cast<I*>(p_->queryInterface(I::iid))) : Ptr<I>();
    }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_ == b.p_; }

  private:
    T* p_ = nullptr;
};

}  // namespace qv::automation
