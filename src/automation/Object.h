#pragma once
// The implementation side of reference counting: a server or sink class derives from
// Object<Interfaces...> and gets addRef, release and queryInterface for the interfaces it
// lists. Made with makeObject, which hands back the first reference.

#include <cstdint>
#include <utility>

#include "automation/Ptr.h"

namespace qv::automation {

template <class First, class... Rest>
class Object : public First, public Rest... {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t addRef() override { return ++refs_; }

    uint32_t release() override {
        uint32_t left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    void* queryInterface(const Guid& iid) override {
        void* found = findInterface(iid);
        if (found) {
            addRef();
        }
        return found;
    }

    // Only for diagnostics and for tests that prove references are balanced.
    uint32_t refCount() const { return refs_; }

  protected:
    ~Object() override = default;

    // Derived classes answer further identifiers here (an event sink answers for the event
    // interfaces it implements with its dispatch interface) and fall back to this one.
    virtual void* findInterface(const Guid& iid) {
        if (iid == Unknown::iid) {
            return static_cast<Unknown*>(static_cast<First*>(this));
        }
        void* found = nullptr;
        ((found = iid == First::iid ? static_cast<void*>(static_cast<First*>(this)) : nullptr) ||
         ... ||
         (found = iid == Rest::iid ? static_cast<void*>(static_cast<Rest*>(this)) : nullptr));
        return found;
    }

  private:
    uint32_t refs_ = 0;
};

template <class T, class... Args>
Ptr<T> makeObject(Args&&... args) {
    return Ptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace qv::automation
