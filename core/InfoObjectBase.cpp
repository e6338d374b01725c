/*
 * Counts references under the lock, and deletes the object at zero only after leaving the lock,
 * which is itself a member.
 */
#include "core/InfoObjectBase.h"

namespace zan {

uint32_t InfoObjectBase::AddRef() {
    lock_.Enter();
    const uint32_t count = ++refCount_;
    lock_.Leave();
    return count;
}

uint32_t InfoObjectBase::Release() {
    lock_.Enter();
    const uint32_t count = --refCount_;
    lock_.Leave();
    if (count == 0) DeleteThis();
    return count;
}

uint32_t InfoObjectBase::QueryInterface(const ZanGuid*, void**) { return ZAN_E_NOINTERFACE; }

}  // namespace zan
