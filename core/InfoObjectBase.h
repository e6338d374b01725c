// Root of every information object: the reference count and its lock.
#pragma once

#include <cstdint>

#include "platform/ComponentCache.h"
#include "platform/CriticalSection.h"
#include "zanMediaInfo.h"

namespace zan {

class InfoObjectBase : public IInfoObject {
public:
    InfoObjectBase() = default;
    InfoObjectBase(const InfoObjectBase&) = delete;
    InfoObjectBase& operator=(const InfoObjectBase&) = delete;
    virtual ~InfoObjectBase() = default;

    // Slot 0: the deleting destructor (MediaParser deletes the whole object).
    uint32_t ZAN_STDCALL AddRef() override;
    uint32_t ZAN_STDCALL Release() override;
    // On its own (before a derived class exists) no interface is offered.
    uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) override;

    uint32_t RefCount() const { return refCount_; }

private:
    uint32_t refCount_ = 0;
    // Declared before the lock: the lock's code, and that of any component
    // object a parser keeps, is in components that must stay loaded until
    // the object is gone.
    platform::ComponentUse componentUse_;
    platform::CriticalSection lock_;
};

}  // namespace zan
